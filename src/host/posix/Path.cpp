/*
 * Takes paths apart and joins them as text alone, without a look at the disk.
 */
#include "host/HostPath.h"

namespace hostfile {

THostPath THostPath::Folder() const
{
    const auto slash = text_.find_last_of('/');
    if (slash == std::string::npos)
        return THostPath(".");
    // /a/b gives /a, but /a gives / rather than an empty path.
    return THostPath(slash == 0 ? "/" : text_.substr(0, slash));
}

std::string THostPath::Name() const
{
    const auto slash = text_.find_last_of('/');
    return slash == std::string::npos ? text_ : text_.substr(slash + 1);
}

THostPath THostPath::Join(std::string_view name) const
{
    std::string joined;
    joined.reserve(text_.size() + 1 + name.size());
    // The root already ends in a slash: / and a give /a, not //a.
    joined.append(text_ == "/" ? "" : text_).append(1, '/').append(name);
    return THostPath(std::move(joined));
}

bool THostPath::IsRoot() const
{
    return text_ == "/";
}

char THostPath::Separator() noexcept
{
    return '/';
}

} // namespace hostfile
