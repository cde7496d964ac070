// Host paths on Windows are Windows paths in UTF-8: "C:\a\b", "\\server\share\a".
// "\" and "/" both separate names, as they do for the system.
#include "host/HostPath.h"

namespace hostfile {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The length of the root that starts text: "C:\", "\\server\share\", "\", or
// 0 for a relative path. "C:" alone (the drive's current folder) counts as
// no root, so that a name is never joined onto it without its separator.
std::size_t RootLength(std::string_view text)
{
    if (text.size() >= 3 && text[1] == ':' && IsSeparator(text[2]))
        return 3;
    if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
        // \\server\share\ (also \\?\C:\)
        std::size_t at = 2;
        for (int part = 0; part < 2 && at <= text.size(); ++part) {
            while (at < text.size() && !IsSeparator(text[at]))
                ++at;
            if (at < text.size())
                ++at;
        }
        if (text.rfind("\\\\?\\", 0) == 0 && at < text.size())
            at += RootLength(text.substr(at));
        return at;
    }
    if (!text.empty() && IsSeparator(text[0]))
        return 1;
    return 0;
}

} // namespace

THostPath THostPath::Folder() const
{
    const std::size_t root = RootLength(text_);
    std::size_t end = text_.size();
    while (end > root && IsSeparator(text_[end - 1]))
        --end;
    while (end > root && !IsSeparator(text_[end - 1]))
        --end;
    if (end == 0)
        return THostPath(".");
    if (end <= root)
        return THostPath(text_.substr(0, root));
    return THostPath(text_.substr(0, end - 1));
}

std::string THostPath::Name() const
{
    const std::size_t root = RootLength(text_);
    std::size_t end = text_.size();
    while (end > root && IsSeparator(text_[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > root && !IsSeparator(text_[begin - 1]))
        --begin;
    return text_.substr(begin, end - begin);
}

THostPath THostPath::Join(std::string_view name) const
{
    std::string joined = text_;
    if (!joined.empty() && !IsSeparator(joined.back()))
        joined += '\\';
    joined.append(name);
    return THostPath(std::move(joined));
}

char THostPath::Separator() noexcept
{
    return '\\';
}

bool THostPath::IsRoot() const
{
    const std::size_t root = RootLength(text_);
    return root != 0 && root == text_.size();
}

} // namespace hostfile
