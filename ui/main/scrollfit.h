#pragma once

class QScrollArea;

// Gives a scroll area at least the room its fields ask for, as the style
// sheet draws them now; a scroll area alone asks for little. Called when a
// small dialog is shown, so it never opens with its fields cut off.
void fitScrollAreaToFields(QScrollArea* area);
