// Any bytes as an origin project list: every target of the plan lies
// directly in the target folder.

#include "FuzzPrefix.h"
#include "migration/MigrationPlan.h"
#include "platform/WinPath.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TFuzzPrefix& prefix = FuzzPrefix();
    std::ofstream(prefix.driveC + "/Program Files/Pelmor/_pelmor.prj", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const AnsiString folder = "C:\\users\\u\\AppData\\Roaming\\Pelmor";
    const auto plan = BuildMigrationPlan("C:\\Program Files\\Pelmor\\_pelmor.prj", folder);
    if (!plan)
        std::abort();   // the file exists
    const std::string folderHost = *winpath::ToHostPath(folder);
    for (const MigrationRow& row : *plan) {
        if (row.target.compare(0, folder.size() + 1, folder + "\\") != 0)
            std::abort();
        const auto host = winpath::ToHostPath(row.target);
        if (!host)
            continue;   // bytes that name nothing are never copied
        const std::size_t slash = host->rfind('/');
        if (host->substr(0, slash) != folderHost || slash + 1 >= host->size())
            std::abort();
    }
    return 0;
}
