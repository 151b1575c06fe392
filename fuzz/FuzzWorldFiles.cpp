// libFuzzer entry: arbitrary bytes as the editor's scene file, object template, heightmap and
// layer image (see WorldFilesHarness for how the first byte chooses).
#include "WorldFilesHarness.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {
// Never destroyed: at process exit the image codec plug-in's own statics are gone before a
// static harness would shut the engine down.
testsupport::WorldFilesHarness* harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new testsupport::WorldFilesHarness(MESH_FOLDER);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(harness->folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    harness->run(data, size);
    return 0;
}
