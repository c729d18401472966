#include "cobjtextbase.h"

#include <QTransform>

CObjTextBase::CObjTextBase(CObjBase* parent)
    : CObjBase(parent)
{
}

void CObjTextBase::applyFontHeight()
{
    const int px = int(m_fFontHeight * GetDev2ScreenVirRatioY());
    if (px > 0)
        m_font.setPixelSize(px);
}

void CObjTextBase::applyLetterSpacing()
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_fLetterSpacing * GetDev2ScreenVirRatioX());
}

void CObjTextBase::setText(QString text, bool rebuild)
{
    m_strText = text;
    if (rebuild)
        createTextPath();
}

bool CObjTextBase::SetAlignmentMode(int mode)
{
    m_nAlign = mode;
    createTextPath();
    return true;
}

bool CObjTextBase::SetFontName(const char* utf8)
{
    m_strFontName = utf8 ? QString::fromUtf8(utf8) : QString();
    m_font.setFamily(m_strFontName);
    return true;
}

bool CObjTextBase::SetString(const char* latin1, bool)
{
    m_strText = latin1 ? QString::fromLatin1(latin1) : QString();
    return true;
}

bool CObjTextBase::SetSpacingSize(float letterSpacing, float lineSpacing)
{
    m_fLetterSpacing = letterSpacing;
    m_fLineSpacing = lineSpacing;
    applyLetterSpacing();
    return true;
}

bool CObjTextBase::GetSpacingSize(float& letterSpacing, float& lineSpacing) const
{
    letterSpacing = m_fLetterSpacing;
    lineSpacing = m_fLineSpacing;
    return true;
}

bool CObjTextBase::SetFontSize(float, float height)
{
    m_fFontHeight = height;
    applyFontHeight();
    return true;
}

bool CObjTextBase::GetFontSize(float& width, float& height) const
{
    width = 0;
    height = m_fFontHeight;
    return true;
}

bool CObjTextBase::setItalic(bool on)
{
    m_bItalic = on;
    m_font.setStyle(on ? QFont::StyleItalic : QFont::StyleNormal);
    return true;
}

bool CObjTextBase::setBold(bool on)
{
    m_bBold = on;
    m_font.setWeight(on ? 75 : 50);
    return true;
}

bool CObjTextBase::setSize(float width, float height)
{
    const QRectF box = m_pathCombine.boundingRect();
    if (box.width() > 0 && box.height() > 0) {
        QTransform t;
        t.scale(width / box.width(), height / box.height());
        m_pathCombine = t.map(m_pathCombine);
    }
    createPathForScene();
    update();
    return true;
}

int CObjTextBase::GetTextRuleItem(int i) const
{
    return i >= 0 && i < m_listRuleItem.size() ? m_listRuleItem.at(i) : -1;
}

bool CObjTextBase::AppendTextRuleItem(int item, bool)
{
    m_listRuleItem.append(item);
    return true;
}

bool CObjTextBase::RemoveRuleItem(int i)
{
    if (i < 0 || i >= m_listRuleItem.size())
        return false;
    m_listRuleItem.removeAt(i);
    return true;
}

bool CObjTextBase::TextRuleItemChangeTo(int from, int to)
{
    const int n = m_listRuleItem.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    m_listRuleItem.move(from, to);
    return true;
}
