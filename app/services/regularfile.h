#pragma once

#include <QString>

#include <string>

// Whether a file may be read to its end. Only a regular file (links
// followed) has an end: opening a named pipe waits for a writer, and a
// device is read without limit, both on whatever thread asked. The answer
// comes without opening anything that is not a regular file.
namespace RegularFile {

// Empty when path names a regular file this process can open for reading;
// otherwise the reason, in the user's language.
QString problem(const QString& path);
// The same for a name already in the file system's encoding.
QString problem(const std::string& nativeName);

} // namespace RegularFile
