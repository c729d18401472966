#pragma once

#include <QString>

#include <string>

// Whether a file may be read to its end. Only a regular file (links
// followed) has an end: opening a named pipe waits for a writer, and a
// device is read without limit, both on whatever thread asked. The answer
// comes without opening anything that is not a regular file.
namespace RegularFile {

enum class State {
    Regular, // a regular file this process can open for reading
    Missing, // no such file (nor a link to one)
    Refused, // there, but not to be read: a folder, pipe, device, a loop of links, no permission
};

// What was found, as facts: the words are made by reason() in the language
// installed when it is called, so a check made before the translator is
// installed is still told in the user's language.
struct Check {
    enum Kind { Other, Folder, Pipe, Device, Socket };
    State state = State::Missing;
    int systemError = 0; // Refused by the system (errno): a loop of links, no permission
    Kind kind = Other;   // Refused, systemError 0: what the name is instead
    bool regular() const { return state == State::Regular; }
    bool missing() const { return state == State::Missing; }
    // In the user's language; empty for Regular.
    QString reason() const;
};

// A name starting with ':' is one of the program's own resources.
Check check(const QString& path);
Check check(const std::string& nativeName);

// Empty when path names a regular file this process can open for reading;
// otherwise the reason, in the user's language.
QString problem(const QString& path);
// The same for a name already in the file system's encoding.
QString problem(const std::string& nativeName);

// The same reason with the file named ("<path>: <reason>"); empty for a
// regular file.
QString refusal(const QString& path);
// Names a reason already found.
QString naming(const QString& path, const QString& reason);

// For readers that take an empty name as no file (the settings class): path
// when it names a regular file or nothing at all; otherwise empty, and the
// refusal logged with the file named. The settings class opens its file in
// its constructor, where a pipe would hold the caller until a writer came.
QString orNothing(const QString& path);

} // namespace RegularFile
