// fontconfig's answers kept between processes. Reading the font configuration costs every program
// milliseconds before its first text; a program whose face names were all answered before, with
// nothing fontconfig reads changed since, never has to. Kept in the user's cache folder
// ($XDG_CACHE_HOME/winhost/font-matches, or ~/.cache/...), like fontconfig's own caches.
//
// An answer holds while everything that could change it is as it was when it was given: the
// fontconfig version, the environment variables fontconfig reads, its configuration files and
// folders, its font folders (each one, so a font added anywhere shows), its cache folders, the
// user's places for configuration and fonts that did not exist then, and the font file itself.
// Any difference, or a file that does not read back whole, and the process asks fontconfig again
// and writes the cache anew.
#pragma once

#include <optional>
#include <string>

namespace winhost::gdi {

struct FontMatch {
    std::string file;
    int index = 0;
    int weight = 80;  // fontconfig's weight (80: regular) and slant (0: roman) of the face found
    int slant = 0;
};

// The remembered answer for a face name, weight and slant, when the cache holds one that is
// still true. Reads the cache file once per process.
std::optional<FontMatch> RememberedFontMatch(const std::u16string& faceName, int weight, bool italic);

// Keeps fontconfig's answer for the next processes. Call only once fontconfig is initialised:
// the cache records what its current configuration was read from.
void RememberFontMatch(const std::u16string& faceName, int weight, bool italic, const FontMatch& match);

// The cache file this process uses; empty when there is no place for it.
std::string FontMatchCachePath();

// Forgets what this process read or wrote, as a process starting now would (tests).
void ForgetRememberedFontMatches();

}  // namespace winhost::gdi
