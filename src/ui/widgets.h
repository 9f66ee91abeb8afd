// Composite widgets of the widget kit.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace widgets {

// The state band under a header or at the top of the window: one message, one tone, at most
// one action; built once by its host and rewritten with `poser`, hidden while it says nothing.
class Bandeau : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 38;

    explicit Bandeau(const QString& texte = QString(), const QString& ton = QStringLiteral("alerte"),
                     const QString& action = QString(), QWidget* parent = nullptr);

    // Writes the message in the tone's colours; an empty text hides the band.
    void poser(const QString& texte, const QString& ton = QStringLiteral("alerte"));
    // The whole message last given to `poser`.
    QString texte() const { return texte_complet_; }
    // The tone last used to colour the band.
    QString ton;

Q_SIGNALS:
    // The user clicked the action.
    void declenche();

private:
    QString texte_complet_;
    QLabel* texte_;
    QPushButton* bouton_;
};

}  // namespace widgets
