#pragma once

namespace Ogre {

// Query-flag bits, node types and mesh build variants shared by the whole scene.
class Flags {
public:
    enum ObjectFlags {
        // Matched by no query mask: drawn only, never picked nor cast against (the horizon).
        NO_QUERY = 0,
        MOVING_OBJ = 2,
        GROUND_OBJ = 4,
        STATIC_OBJ = 8
    };

    enum NodeType {
        UNKNOWN = 1,
        OMNI_LIGHT = 2
    };

    enum MeshBuildType {
        MBT_PLANE = 0,
        MBT_CURVED_ILLUSION_PLANE = 1,
        MBT_CURVED_PLANE = 2
    };
};

} // namespace Ogre
