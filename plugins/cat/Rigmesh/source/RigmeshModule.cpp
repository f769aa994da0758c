// The plug-in module: everything, its entry points included, comes from the rigmesh library.
