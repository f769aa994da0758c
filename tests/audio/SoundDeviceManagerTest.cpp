/*
 * Checks the ownership rule of the sound device manager: it shares its provider, so a replaced one
 * lives on for as long as a user holds a copy and goes with the last copy.
 */
#include "SoundDeviceManager.h"

#include <gtest/gtest.h>

namespace {

class ListingProvider : public SoundDeviceProvider
{
public:
    std::list<AudioDevicePtr> devices(int) override { return {}; }
    std::shared_ptr<SoundStream> createStream(
        SoundStreamFormat, AudioDevicePtr, SoundStreamFormat, AudioDevicePtr) override
    {
        return nullptr;
    }
};

} // namespace

TEST(SoundDeviceManager, HoldsNothingUntilSetAndReplacesWhileUsersKeepTheirCopy)
{
    SoundDeviceManager manager;
    EXPECT_EQ(manager.provider(), nullptr);

    auto first = std::make_shared<ListingProvider>();
    std::weak_ptr<SoundDeviceProvider> firstAlive = first;
    manager.setProvider(first);
    // From here the manager's reference alone keeps the first provider alive; the weak pointer
    // watches this without adding an owner.
    first.reset();
    std::shared_ptr<SoundDeviceProvider> userCopy = manager.provider();
    ASSERT_FALSE(firstAlive.expired());
    EXPECT_EQ(userCopy, firstAlive.lock());

    auto second = std::make_shared<ListingProvider>();
    manager.setProvider(second);
    EXPECT_EQ(manager.provider(), second);
    EXPECT_FALSE(firstAlive.expired()) << "a user's copy shares ownership of the replaced provider";
    userCopy.reset();
    EXPECT_TRUE(firstAlive.expired());

    manager.setProvider(nullptr);
    EXPECT_EQ(manager.provider(), nullptr);
}
