#pragma once

class Document;

// Keeps the user's document as it was across a job build or preview that
// normalises it in place (moving jobs turn hatches and shift objects): every
// change made while the scope lives is undone when it ends, so the next save
// stores what the user made.
class JobScope
{
public:
    explicit JobScope(Document* doc);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    Document* m_pDocument;
};
