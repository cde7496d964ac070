#include "host/HostPath.h"

namespace hostfile {

std::string CutName(std::string name, std::size_t room)
{
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;   // a continuation byte: the character starts before it
        name.resize(cut);
    }
    return name;
}

} // namespace hostfile
