// Shell link files. Layout: a 76-byte header, the optional LinkTargetIDList, LinkInfo, the
// StringData strings in their fixed order, and ExtraData blocks up to a terminal block. This
// writer leaves the ID list out (LinkInfo's local path is enough for Windows and for readers)
// and writes no extra blocks.
#include "link_file.h"

#include <cstring>
#include "winhost/host.h"

namespace winhost {
namespace {

constexpr DWORD kHeaderSize = 0x4C;
constexpr BYTE kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum LinkFlags : DWORD {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
    HasExpString = 0x200,
};

constexpr DWORD kVolumeIdAndLocalBasePath = 0x1;
constexpr DWORD kDriveFixed = 3;
constexpr DWORD kEnvironmentBlockSignature = 0xA0000001;

void Put16(std::string& out, WORD v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& out, DWORD v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutTime(std::string& out, const FILETIME& t) {
    Put32(out, t.dwLowDateTime);
    Put32(out, t.dwHighDateTime);
}
void PutWide(std::string& out, std::u16string_view s) {
    out.append(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(WCHAR));
}

std::string LinkInfo(const std::u16string& target) {
    std::string volume;
    Put32(volume, 0);  // size, filled in below
    Put32(volume, kDriveFixed);
    Put32(volume, 0x57480000u | static_cast<DWORD>(target.empty() ? 0 : target[0]));  // a stable serial
    Put32(volume, 0x10);  // the label follows as code page text
    volume += '\0';       // empty label
    DWORD volumeSize = static_cast<DWORD>(volume.size());
    std::memcpy(volume.data(), &volumeSize, 4);

    std::string ansiBase = Utf16ToAnsi(target) + '\0';
    std::string ansiSuffix(1, '\0');
    std::string wideBase, wideSuffix;
    PutWide(wideBase, target);
    Put16(wideBase, 0);
    Put16(wideSuffix, 0);

    constexpr DWORD headerSize = 0x24;  // with the offsets of the UTF-16 strings
    DWORD volumeOffset = headerSize;
    DWORD baseOffset = volumeOffset + volumeSize;
    DWORD suffixOffset = baseOffset + static_cast<DWORD>(ansiBase.size());
    DWORD wideBaseOffset = suffixOffset + static_cast<DWORD>(ansiSuffix.size());
    DWORD wideSuffixOffset = wideBaseOffset + static_cast<DWORD>(wideBase.size());
    DWORD total = wideSuffixOffset + static_cast<DWORD>(wideSuffix.size());

    std::string out;
    Put32(out, total);
    Put32(out, headerSize);
    Put32(out, kVolumeIdAndLocalBasePath);
    Put32(out, volumeOffset);
    Put32(out, baseOffset);
    Put32(out, 0);  // no network location
    Put32(out, suffixOffset);
    Put32(out, wideBaseOffset);
    Put32(out, wideSuffixOffset);
    out += volume + ansiBase + ansiSuffix + wideBase + wideSuffix;
    return out;
}

// A bounds-checked reader over the file's bytes.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    bool U16(size_t at, WORD& v) const { return Copy(at, &v, 2); }
    bool U32(size_t at, DWORD& v) const { return Copy(at, &v, 4); }
    bool Copy(size_t at, void* to, size_t n) const {
        if (!Has(at, n)) return false;
        std::memcpy(to, bytes_.data() + at, n);
        return true;
    }
    // A NUL-terminated string inside [at, end).
    bool AnsiZ(size_t at, size_t end, std::u16string& s) const {
        for (size_t i = at; i < end && i < bytes_.size(); ++i) {
            if (bytes_[i] == '\0') {
                s = AnsiToUtf16(std::string_view(bytes_.data() + at, i - at));
                return true;
            }
        }
        return false;
    }
    bool WideZ(size_t at, size_t end, std::u16string& s) const {
        s.clear();
        for (size_t i = at; i + 1 < end && Has(i, 2); i += 2) {
            WORD c;
            U16(i, c);
            if (c == 0) return true;
            s += static_cast<char16_t>(c);
        }
        return false;
    }

private:
    const std::string& bytes_;
};

bool ReadLinkInfo(const Reader& r, size_t at, LinkData& link, DWORD& size) {
    DWORD headerSize, flags, baseOffset, suffixOffset;
    if (!r.U32(at, size) || !r.Has(at, size) || !r.U32(at + 4, headerSize) || !r.U32(at + 8, flags) ||
        !r.U32(at + 16, baseOffset) || !r.U32(at + 24, suffixOffset))
        return false;
    if (headerSize < 0x1C || headerSize > size) return false;
    size_t end = at + size;
    std::u16string base, suffix;
    if (flags & kVolumeIdAndLocalBasePath) {
        DWORD wideBase = 0, wideSuffix = 0;
        if (headerSize >= 0x24 && (!r.U32(at + 28, wideBase) || !r.U32(at + 32, wideSuffix))) return false;
        if (wideBase ? !r.WideZ(at + wideBase, end, base) : !r.AnsiZ(at + baseOffset, end, base)) return false;
        if (wideSuffix ? !r.WideZ(at + wideSuffix, end, suffix) : !r.AnsiZ(at + suffixOffset, end, suffix))
            return false;
        link.target = base + suffix;
    }
    return true;
}

// The target of an EnvironmentVariableDataBlock, for links that keep it only there.
void ReadExtraData(const Reader& r, size_t at, LinkData& link) {
    for (int blocks = 0; blocks < 64; ++blocks) {
        DWORD size, signature;
        if (!r.U32(at, size) || size < 4 || !r.Has(at, size)) return;
        if (size >= 8 && r.U32(at + 4, signature) && signature == kEnvironmentBlockSignature && size >= 0x314 &&
            link.target.empty()) {
            std::u16string wide;
            if (r.WideZ(at + 8 + 260, at + 0x314, wide) && !wide.empty()) link.target = wide;
        }
        at += size;
    }
}

}  // namespace

std::string EncodeLink(const LinkData& link) {
    struct Field {
        DWORD flag;
        const std::u16string* text;
    } strings[] = {{HasName, &link.description},
                   {HasRelativePath, &link.relativePath},
                   {HasWorkingDir, &link.workingDir},
                   {HasArguments, &link.arguments},
                   {HasIconLocation, &link.iconPath}};
    DWORD flags = IsUnicode;
    if (!link.target.empty()) flags |= HasLinkInfo;
    for (auto& f : strings) {
        if (!f.text->empty()) flags |= f.flag;
    }
    // Only these three show commands exist in a link; anything else is a normal window.
    DWORD show = link.showCommand == SW_SHOWMAXIMIZED || link.showCommand == SW_SHOWMINNOACTIVE
                     ? static_cast<DWORD>(link.showCommand)
                     : static_cast<DWORD>(SW_SHOWNORMAL);

    std::string out;
    Put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    Put32(out, flags);
    Put32(out, link.fileAttributes);
    PutTime(out, link.creationTime);
    PutTime(out, link.accessTime);
    PutTime(out, link.writeTime);
    Put32(out, link.fileSize);
    Put32(out, static_cast<DWORD>(link.iconIndex));
    Put32(out, show);
    Put16(out, link.hotkey);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    if (flags & HasLinkInfo) out += LinkInfo(link.target);
    for (auto& f : strings) {
        if (f.text->empty()) continue;
        std::u16string_view text = *f.text;
        if (text.size() > 0xFFFF) text = text.substr(0, 0xFFFF);
        Put16(out, static_cast<WORD>(text.size()));
        PutWide(out, text);
    }
    Put32(out, 0);  // terminal block
    return out;
}

bool DecodeLink(const std::string& bytes, LinkData& link) {
    link = LinkData{};
    Reader r(bytes);
    DWORD headerSize, flags, attributes, fileSize, iconIndex, show;
    BYTE clsid[16];
    WORD hotkey;
    if (!r.U32(0, headerSize) || headerSize != kHeaderSize || !r.Copy(4, clsid, 16) ||
        std::memcmp(clsid, kLinkClsid, 16) != 0 || !r.U32(20, flags) || !r.U32(24, attributes) ||
        !r.Copy(28, &link.creationTime, 8) || !r.Copy(36, &link.accessTime, 8) || !r.Copy(44, &link.writeTime, 8) ||
        !r.U32(52, fileSize) || !r.U32(56, iconIndex) || !r.U32(60, show) || !r.U16(64, hotkey))
        return false;
    link.fileAttributes = attributes;
    link.fileSize = fileSize;
    link.iconIndex = static_cast<int>(iconIndex);
    link.showCommand = show == SW_SHOWMAXIMIZED || show == SW_SHOWMINNOACTIVE ? static_cast<int>(show) : SW_SHOWNORMAL;
    link.hotkey = hotkey;
    size_t at = kHeaderSize;
    if (flags & HasLinkTargetIDList) {
        WORD listSize;
        if (!r.U16(at, listSize) || !r.Has(at + 2, listSize)) return false;
        at += 2 + listSize;
    }
    if (flags & HasLinkInfo) {
        DWORD size = 0;
        if (!ReadLinkInfo(r, at, link, size)) return false;
        at += size;
    }
    std::u16string* strings[] = {&link.description, &link.relativePath, &link.workingDir, &link.arguments,
                                 &link.iconPath};
    const DWORD stringFlags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    for (int i = 0; i < 5; ++i) {
        if (!(flags & stringFlags[i])) continue;
        WORD count;
        if (!r.U16(at, count)) return false;
        at += 2;
        if (flags & IsUnicode) {
            if (!r.Has(at, count * 2u)) return false;
            strings[i]->resize(count);
            r.Copy(at, strings[i]->data(), count * 2u);
            at += count * 2u;
        } else {
            if (!r.Has(at, count)) return false;
            strings[i]->assign(AnsiToUtf16(std::string_view(bytes.data() + at, count)));
            at += count;
        }
    }
    ReadExtraData(r, at, link);
    return true;
}

bool ReadLinkFile(const std::u16string& path, LinkData& link) {
    // Link files are small; anything larger is no link.
    constexpr DWORD kMaxLinkFile = 1u << 20;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(file, nullptr);
    std::string bytes;
    DWORD read = 0;
    bool ok = size != INVALID_FILE_SIZE && size <= kMaxLinkFile;
    if (ok) {
        bytes.resize(size);
        ok = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    if (!ok || !DecodeLink(bytes, link)) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    return true;
}

}  // namespace winhost
