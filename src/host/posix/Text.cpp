/*
 * Converts text between UTF-8 and CP932 through iconv. Each function keeps one converter per
 * thread, opened at its first use and then used again, because an iconv descriptor carries state
 * that threads must not share. The strict functions return nothing unless the whole text converts,
 * while the lenient one puts a replacement for each byte that does not.
 */
#include "host/HostText.h"

#include <iconv.h>

#include <cerrno>

namespace hostfile {

namespace {

class Converter {
public:
    // A failed open is kept as -1, which Run answers with nullopt and the destructor does not
    // close.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in; replacement (if not empty) stands for each byte
    // that does not convert, otherwise the conversion fails.
    std::optional<std::string> Run(std::string_view in, std::string_view replacement)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        // The descriptor outlives the call, so state left by an earlier text is cleared first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (rc != static_cast<std::size_t>(-1))
                break;
            // iconv has already moved src and srcLeft past what it converted, so after doubling
            // the buffer the loop resumes where it stopped.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: a byte that does not convert.
            if (replacement.empty())
                return std::nullopt;
            // Cuts the unused room before appending, then makes new room for the rest. Only one
            // byte is skipped, so the byte after it gets its own chance to convert.
            out.resize(used);
            out.append(replacement);
            used = out.size();
            out.resize(used + srcLeft * 2 + 16);
            ++src;
            --srcLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    thread_local Converter conv("CP932", "UTF-8");
    return conv.Run(utf8, {});
}

std::optional<std::string> Cp932ToUtf8(std::string_view ansi)
{
    thread_local Converter conv("UTF-8", "CP932");
    return conv.Run(ansi, {});
}

std::string Cp932ToUtf8Lenient(std::string_view ansi)
{
    thread_local Converter conv("UTF-8", "CP932");
    // With a replacement given, Run fails only when the converter could not be opened; the result
    // is then empty.
    return conv.Run(ansi, "\xEF\xBF\xBD").value_or(std::string());
}

} // namespace hostfile
