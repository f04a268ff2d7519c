/*
 * Builds a dock with three list tabs at the bottom, each seeded with three sample lines; the tab
 * widget and lists have Qt parents, which delete them.
 */
#include "shell/COutputWnd.h"

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>

COutputWnd::COutputWnd(QWidget* parent)
    : QDockWidget(QStringLiteral("Output"), parent)
{
    setObjectName(QStringLiteral("OutputPane"));
    auto* tabs = new QTabWidget(this);
    tabs->setTabPosition(QTabWidget::South);
    tabs->setDocumentMode(true);
    const char* names[] = {"Build", "Debug", "Find"};
    const char* first[] = {"Build output is being displayed here.", "Debug output is being displayed here.",
                           "Find output is being displayed here."};
    for (int i = 0; i < 3; ++i) {
        lists_[i] = new QListWidget(tabs);
        lists_[i]->addItem(QString::fromLatin1(first[i]));
        lists_[i]->addItem(QStringLiteral("The output is being displayed in rows of a list view"));
        lists_[i]->addItem(QStringLiteral("but you can change the way it is displayed as you wish..."));
        tabs->addTab(lists_[i], QString::fromLatin1(names[i]));
    }
    setWidget(tabs);
    // UpdateFonts gives every list the current application font; call it again after that font
    // changes.
    UpdateFonts();
}

void COutputWnd::UpdateFonts()
{
    for (QListWidget* list : lists_)
        list->setFont(QApplication::font());
}
