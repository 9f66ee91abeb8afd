// The step of the workspace's history, shared by the workspace (`espace.h`) and its dispatcher
// (`repartiteur.h`), which reads the history to build the breadcrumb's menu.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace espace {

// ---- The step of the history ---------------------------------------------------------------

// A menu screen (its widget and code) or a page opened over it (its widget, empty code). The
// widget is not owned; steps compare by the identity of their widget.
struct Etape {
    QPointer<QWidget> widget;
    QString code{};
};

}  // namespace espace
