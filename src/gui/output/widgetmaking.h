#pragma once
// Small helpers that make a control with its object name and caption.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>

#include <QMargins>

namespace kelbrin::gui {

// The inner margins of the output page's boxes: a little narrower than the
// style's, so that the longest captions fit at the window's smallest size.
inline const QMargins kBoxMargins { 6, 6, 6, 6 };

} // namespace kelbrin::gui

namespace kelbrin::gui::make {

template<class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel* label(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QLabel(caption, parent), name);
}

inline QCheckBox* check(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QCheckBox(caption, parent), name);
}

inline QRadioButton* radio(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QRadioButton(caption, parent), name);
}

// A drop-down list that accepts no typing.
inline QComboBox* list(const char* name, const QStringList& entries, QWidget* parent)
{
    auto* box = named(new QComboBox(parent), name);
    box->setEditable(false);
    box->addItems(entries);
    return box;
}

} // namespace kelbrin::gui::make
