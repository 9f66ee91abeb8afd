// The screen of the offline unlock code: define a code after an online sign-in, enter it to open
// the workstation without the server (or over the workspace locked by Ctrl L), or enter it once
// to rewrite a code still hashed the old way. The code never leaves this screen; the sealing key
// derived from it does, and a token leaves it only sealed.
#pragma once

#include "socle/horloge.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ui::verrou {

// What the window passes to the screen besides the folder, the account and the mode; every text
// empty by default.
struct OptionsVerrou {
    QString nom = {};      // the name shown; the identifier part of the account key when empty
    QString secret = {};   // define mode: the token of the current sign-in, to seal
    QString scelle = {};   // enter mode: the sealed token the secret store keeps
    QString clair = {};    // enter mode: a token an earlier version kept in the clear
    QString raison = {};   // replaces the default explanation under the title
    QString courant = {};  // enter and harden modes: the token of the open sign-in
    // The clock the counted attempts read (the system's when none).
    const horloge::Horloge* horloge = nullptr;
};

class EcranVerrou : public QWidget {
    Q_OBJECT
public:
    using Options = OptionsVerrou;

    // `mode`: "definir", "saisir" or "durcir" (stored as "saisir": the harden variant only
    // changes the title, the secondary button and what it emits).
    EcranVerrou(const QString& dossier, const QString& compte, const QString& mode = QStringLiteral("saisir"),
                QWidget* parent = nullptr, Options options = {});

    // Hands the field's text, exactly as typed, to the definition or to the counted attempt.
    void valider();

    QString dossier;
    QString compte;
    QString secret;
    QString clair;
    QString courant;
    QString scelle_garde;
    QString mode;
    // The key returned when a code was defined; none until then (after `defini`, none means
    // that no code was set).
    std::optional<QByteArray> cle_scellement;

    QLineEdit* code;
    QCheckBox* phrase;
    QLabel* jauge;
    QPushButton* bouton;
    QPushButton* secondaire;
    QLabel* message;

Q_SIGNALS:
    // Define mode: a code was stored, or "Plus tard"; harden mode: "Plus tard".
    void defini();
    // The sealed token, to store in place of what the secret store holds for the account.
    void scelle(const QString& texte);
    // A good code: the unsealed token (empty when none could be unsealed) and the sealing key
    // (a null array when there is none).
    void ouvert(const QString& secret, const QByteArray& cle);
    // The counted attempts are exhausted and the code erased, or the account has no code.
    void epuise();
    // Enter mode: the person asked to sign in to the server instead.
    void connexion();

private:
    void sur_genre(bool est_phrase);
    void jauger(const QString& texte);
    void definir(const QString& texte);
    void saisir(const QString& texte);
    void patienter(double secondes);

    const horloge::Horloge* horloge_;
    QTimer* rallumage_;
};

}  // namespace ui::verrou
