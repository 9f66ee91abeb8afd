// The screen that attaches the workstation to its school: the person types the name or the
// address the school gave, the screen asks that address who it is and hands the normalised
// address and the brand to the window. It stores nothing itself.
#pragma once

#include "api/instance.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::rattachement {

// A brand whose every field holds its default (currency "XOF", symbol "F", no mode).
api::instance::Marque marque_vide();

class EcranRattachement : public QWidget {
    Q_OBJECT
public:
    explicit EcranRattachement(QWidget* parent = nullptr);

    // Checks what is typed: an answer with a brand emits `rattache`, a refusal is said in
    // `message`. The typed text is never changed.
    void verifier();
    // Types the demonstration instance's short name (or the address MIREVO_DEMO_ADRESSE names),
    // then checks it.
    void essayer_la_demo();

    QLabel* marque_visuelle;
    QLineEdit* champ;
    QPushButton* bouton;
    QPushButton* bouton_demo;
    QLabel* message;

Q_SIGNALS:
    // The normalised address ("https://host[:port]") and the brand it answered with.
    void rattache(const QString& url, const api::instance::Marque& marque);
};

}  // namespace ui::rattachement
