#pragma once
// The output pane: three lists (Build, Debug, Find) on tabs at the bottom.
// The frame creates it docked and hidden; nothing writes into it.

#include <QDockWidget>

class QListWidget;

class COutputWnd : public QDockWidget {
public:
    explicit COutputWnd(QWidget* parent = nullptr);
    void UpdateFonts();

private:
    QListWidget* lists_[3] = {};
};
