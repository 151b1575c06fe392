// libFuzzer entry: arbitrary bytes as the editor's scene file, object template, heightmap and
// layer image (see WorldFilesHarness for how the first byte chooses).
#include "WorldFilesHarness.h"

#include <cstdint>
#include <memory>

namespace {
std::unique_ptr<testsupport::WorldFilesHarness> harness;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = std::make_unique<testsupport::WorldFilesHarness>(MESH_FOLDER);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    harness->run(data, size);
    return 0;
}
