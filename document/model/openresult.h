#pragma once

// What opening a document file came to. A caller must tell a file that left
// the document as it was from one that replaced it but not wholly (a 3D
// model that could not be put back): the second is the file's document now,
// less what GlobalCfg::m_strErrReason names.
enum class OpenResult {
    Kept,       // not read: the document, its path and the settings as they were
    Opened,     // replaced by the whole file
    Incomplete, // replaced by the file, with part of it lost
};
