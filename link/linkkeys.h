#pragma once

// Settings of the link's ciphers and transport, kept in "config.ini" under
// the group "LINK/". Byte patterns are 32 hex digits (16 bytes). The defaults
// below are the values the machine firmware is built with; the simulated
// machine reads the same keys. Never log these values.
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

inline constexpr char kDefCmdKey[] = "21E930F64A661AD25C3CD74351F7E9E0";
inline constexpr char kDefReplyKey[] = "DEB96B56AA2AEC069456C1D477705671";
inline constexpr char kDefCmdIv[] = "F6B42E8CDBF234C97688F7649B0FD2E0";
inline constexpr char kDefReplyIv[] = "66EDD40E540ED15A1E17EEC61325CF2B";
inline constexpr char kDefFirmwareKey[] = "6A525E88639B400C6ADBF9454BFBCF55";
inline constexpr char kDefFirmwareIv[] = "F930E45F30D23233F2911473AC78B97C";
inline constexpr char kDefFileAesPass[] = "tulmeb";
inline constexpr char kDefFileRc4Pass[] = "pwr71mqx2vn5tob";
inline constexpr int kDefTcpPort = 8000;
inline constexpr char kDefApAddress[] = "192.168.4.1";
inline constexpr char kDefOpensslProgram[] = "openssl";

} // namespace LinkKeys
