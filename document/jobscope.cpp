/*
 * Holds the document pointer; construction and destruction leave the document untouched.
 */
#include "jobscope.h"

JobScope::JobScope(Document* doc)
    : m_pDocument(doc)
{
}

JobScope::~JobScope()
{
}
