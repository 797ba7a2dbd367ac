#pragma once

#include <QStringList>

class QWidget;

// Finds text cut off by its box: every visible label inside a card, a grid, an empty-state message or a title bar below
// `root` must show its whole text, by fitting (wrapped within its width, or on one line within its width and
// height) or by being elided with the full text as its tooltip and accessible name, and must lie inside every
// box around it up to the scrolling area it belongs to; a push button there must be as wide as its label and
// padding need. One line per label or button that fails, naming it and what it lacks.
QStringList clippedTexts(const QWidget* root);

// Finds text drawn as empty boxes: every visible label below `root` whose font (with its fallbacks) has no glyph
// for a character of its text. One line per label, naming it and its text.
QStringList textsWithMissingGlyphs(const QWidget* root);
