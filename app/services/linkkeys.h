#pragma once

// Settings of the link's ciphers and transport, kept in "config.ini" under
// the group "LINK/". Byte patterns are 32 hex digits (16 bytes). Their defaults
// (app/services/settingstable.cpp) are the values the machine firmware is built with;
// the simulated machine reads the same keys. Never log these values.
namespace LinkKeys {

inline constexpr char kCmdKey[] = "LINK/strCmdKey";          // key pattern, frames to the machine
inline constexpr char kReplyKey[] = "LINK/strReplyKey";      // key pattern, frames from the machine
inline constexpr char kCmdIv[] = "LINK/strCmdIv";            // IV pattern, frames to the machine
inline constexpr char kReplyIv[] = "LINK/strReplyIv";        // IV pattern, frames from the machine
inline constexpr char kFirmwareKey[] = "LINK/strFirmwareKey"; // firmware file key
inline constexpr char kFirmwareIv[] = "LINK/strFirmwareIv";   // firmware file IV
inline constexpr char kFileAesPass[] = "LINK/strFileAesPass"; // MyEncrypt AES pass phrase (plain text)
inline constexpr char kFileRc4Pass[] = "LINK/strFileRc4Pass"; // MyEncrypt RC4 pass phrase (plain text)
inline constexpr char kTcpPort[] = "LINK/iTcpPort";           // TCP port of the machine
inline constexpr char kApAddress[] = "LINK/strApAddress";     // machine's own access-point address
inline constexpr char kOpensslProgram[] = "LINK/strOpenssl";  // the OpenSSL command-line tool

} // namespace LinkKeys
