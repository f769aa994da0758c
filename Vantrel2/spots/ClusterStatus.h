#pragma once

// The state of one cluster connection, as ClusterConnect reports it and its row on the settings
// page shows it; connectStatusChanged carries the number.
enum class ClusterStatus {
    None = -1,         // nothing reported yet
    Connecting = 0,    // a lost connection is being opened again
    Authorization = 1, // the login prompt was answered
    Working = 2,       // a spot line arrived
    Disconnect = 3,    // stopped, logged out, or text arrived while not wanted
};
