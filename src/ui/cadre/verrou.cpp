/*
 * Builds the unlock screen and runs what is typed in it through one of two paths. Return or the
 * main button calls `valider`, which hands the text to `definir` or `saisir` according to `mode`.
 * Both run the slow key work through `occupation::attendre_resultat`, then report by signals: a
 * sealed token goes out by `scelle` before `defini` or `ouvert` ends the exchange. The screen
 * writes nothing to the secret store itself. A refused attempt may close the entry for a while
 * through `patienter`, and `rallumage_` opens it again.
 */
#include "ui/cadre/verrou.h"

#include "socle/erreurs.h"
#include "stockage/verrou.h"  // the unlock-code rules, beside this folder
#include "ui/kit/colonne.h"
#include "ui/kit/occupation.h"
#include "ui/kit/role.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace ui::verrou {

namespace {

Q_LOGGING_CATEGORY(journal_verrou, "mirevo_bureau.verrou")

const QString DEFINIR = QStringLiteral("definir");
const QString SAISIR = QStringLiteral("saisir");
const QString DURCIR = QStringLiteral("durcir");

// Plain text is set before the content, so that a name or an error message holding markup is shown
// as written and not interpreted.
QLabel* etiquette(const QString& texte, const QString& objet, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(texte);
    if (!objet.isEmpty()) l->setObjectName(objet);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// The clock is kept as a bare pointer, so one passed in `options` must outlive the screen. The
// child widgets belong to the screen and go with it.
EcranVerrou::EcranVerrou(const QString& dossier_, const QString& compte_, const QString& mode_, QWidget* parent,
                         Options options)
    : QWidget(parent),
      dossier(dossier_),
      compte(compte_),
      secret(options.secret),
      clair(options.clair),
      courant(options.courant),
      scelle_garde(options.scelle),
      mode(mode_ == DURCIR ? SAISIR : mode_),
      horloge_(options.horloge ? options.horloge : &horloge::systeme()) {
    const bool definition = mode == DEFINIR;
    // Read from the argument, because the member `mode` already holds "saisir" for the harden
    // variant.
    const bool durcissement = mode_ == DURCIR;
    // Without a given name, the part after the last bar of the account key is shown: "a|b|marie"
    // gives "marie", and a key without a bar is shown whole.
    const QString nom = options.nom.isEmpty() ? compte.section(QLatin1Char('|'), -1) : options.nom;

    QVBoxLayout* colonne = colonne::colonne_centree(this);

    auto* titre = etiquette(definition || durcissement ? QStringLiteral("Code de déverrouillage")
                                                       : QStringLiteral("Poste verrouillé"),
                            QStringLiteral("TitrePage"), this);
    colonne->addWidget(titre);

    QString explication = options.raison;
    if (explication.isEmpty()) {
        explication =
            definition ? QStringLiteral("Choisissez un code de six chiffres pour ouvrir ce poste sans réseau, avec "
                                        "les données de la dernière synchronisation. Il ne vaut que sur ce poste.")
                       : QStringLiteral("Établissement injoignable. Saisissez le code de ") + nom +
                             QStringLiteral(" pour ouvrir le poste avec les données de la dernière synchronisation.");
    }
    auto* sous_titre = etiquette(explication, QStringLiteral("SousTitre"), this);
    sous_titre->setWordWrap(true);
    colonne->addWidget(sous_titre);

    code = new QLineEdit(this);
    code->setEchoMode(QLineEdit::Password);
    connect(code, &QLineEdit::returnPressed, this, &EcranVerrou::valider);
    colonne->addWidget(code);

    phrase = new QCheckBox(QStringLiteral("Une phrase de passe plutôt que des chiffres"), this);
    phrase->setToolTip(
        QStringLiteral("Plus longue à taper, bien plus dure à deviner pour qui aurait copié le disque."));
    connect(phrase, &QCheckBox::toggled, this, &EcranVerrou::sur_genre);
    colonne->addWidget(phrase);

    jauge = etiquette(QString(), QStringLiteral("SousTitre"), this);
    connect(code, &QLineEdit::textChanged, this, &EcranVerrou::jauger);
    colonne->addWidget(jauge);

    bouton = new QPushButton(definition ? QStringLiteral("Enregistrer le code") : QStringLiteral("Ouvrir"), this);
    role::poser(bouton, role::PRINCIPAL);
    connect(bouton, &QPushButton::clicked, this, &EcranVerrou::valider);
    colonne->addWidget(bouton);

    const bool plus_tard = definition || durcissement;
    secondaire =
        new QPushButton(plus_tard ? QStringLiteral("Plus tard") : QStringLiteral("Se connecter au serveur"), this);
    if (plus_tard) {
        // Leaving by this button emits `defini` with `cle_scellement` still empty, which is how a
        // receiver tells "later" from a code that was stored.
        connect(secondaire, &QPushButton::clicked, this, &EcranVerrou::defini);
    } else {
        connect(secondaire, &QPushButton::clicked, this, &EcranVerrou::connexion);
    }
    colonne->addWidget(secondaire);
    // Outside a dialog a button answers Space alone: Return and Enter press the one that has the
    // keyboard too.
    for (QPushButton* b : {bouton, secondaire}) b->setAutoDefault(true);

    message = etiquette(QString(), QString(), this);
    message->setProperty("role", QStringLiteral("erreur"));
    message->setWordWrap(true);
    colonne->addWidget(message);

    phrase->setVisible(definition);
    jauge->setVisible(definition);

    // Started by `patienter` alone. Single shot: each refused attempt sets its own wait.
    rallumage_ = new QTimer(this);
    rallumage_->setObjectName(QStringLiteral("rallumage"));
    rallumage_->setSingleShot(true);
    connect(rallumage_, &QTimer::timeout, this, [this]() {
        bouton->setEnabled(true);
        code->setEnabled(true);
        code->setFocus();
    });

    // Kept last, since it writes to the field and the gauge built above. A definition starts on
    // digits, like the unticked box; otherwise the hint follows the kind of code stored for the
    // account.
    sur_genre(definition ? false : ::verrou::est_phrase_posee(dossier, compte));
}

void EcranVerrou::sur_genre(bool est_phrase) {
    const bool definition = mode == DEFINIR;
    if (est_phrase) {
        code->setPlaceholderText(definition ? QStringLiteral("phrase de passe (") +
                                                  QString::number(::verrou::LONGUEUR_MIN_PHRASE) +
                                                  QStringLiteral(" caractères au moins)")
                                            : QStringLiteral("phrase de passe"));
        code->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    } else {
        code->setPlaceholderText(definition ? QStringLiteral("code (") + QString::number(::verrou::LONGUEUR_MIN) +
                                                  QStringLiteral(" chiffres au moins)")
                                            : QStringLiteral("code"));
        // The hint steers on-screen keyboards and filters nothing: letters can still arrive from a
        // physical one, so `definir` checks the text itself.
        code->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    // The box can change while text is already typed, without any `textChanged` to refresh the
    // gauge.
    jauger(code->text());
}

void EcranVerrou::jauger(const QString& texte) {
    if (mode != DEFINIR) return;
    if (texte.isEmpty()) {
        jauge->clear();
        return;
    }
    const auto [rang, mot] = ::verrou::force(texte);
    // The bar stays four squares wide for ranks 0 to 4: rank 3 draws three full squares and one
    // empty.
    jauge->setText(QStringLiteral("Solidité : ") + QString(rang, QChar(0x25A0)) + QString(4 - rang, QChar(0x25A1)) +
                   QStringLiteral("  ") + mot);
}

// Errors from both paths stop here, because an exception must not travel out of a slot into Qt's
// event loop. Known errors show their own message; for the others the detail goes to the log and
// the person reads a general sentence.
void EcranVerrou::valider() {
    const QString texte = code->text();
    try {
        if (mode == DEFINIR) {
            definir(texte);
        } else {
            saisir(texte);
        }
    } catch (const Erreur& e) {
        // The code file could not be written or read: say so, and keep nothing typed.
        code->clear();
        message->setText(e.message());
    } catch (const std::exception& e) {
        qCWarning(journal_verrou) << "Validation du code interrompue :" << e.what();
        code->clear();
        message->setText(QStringLiteral("Le code n'a pas pu être vérifié."));
    }
}

void EcranVerrou::definir(const QString& texte) {
    // An empty field is neither digits nor a phrase: the length rule below says what it lacks.
    if (!texte.isEmpty() && phrase->isChecked() != ::verrou::est_une_phrase(texte)) {
        // The box and the text must agree before any derivation starts: "482915" with the box
        // ticked is refused, and so is "abc" with it unticked.
        code->clear();
        message->setText(phrase->isChecked()
                             ? QStringLiteral("Une phrase de passe contient autre chose que des chiffres.")
                             : QStringLiteral("Des chiffres seulement, ou cochez « phrase de passe »."));
        return;
    }
    try {
        // The code is derived (scrypt) beside the window, which keeps painting meanwhile.
        cle_scellement = occupation::attendre_resultat([&] { return ::verrou::poser(dossier, compte, texte); });
    } catch (const ValeurRefusee& refus) {
        // A code that breaks the rules is answered here, and the screen stays open for another
        // choice; other errors go up to `valider`.
        message->setText(refus.message());
        code->clear();
        return;
    }
    code->clear();
    // `cle_scellement` is already set and the token sealed before `defini`, so a receiver that
    // moves on at that signal finds both done. Without a token only the key is left to read.
    if (!secret.isEmpty() && cle_scellement) Q_EMIT scelle(::verrou::sceller_avec(*cle_scellement, secret));
    Q_EMIT defini();
}

void EcranVerrou::saisir(const QString& texte) {
    // Emptied whatever the outcome. `texte` refers to the copy held by `valider`, so clearing the
    // field does not touch it.
    code->clear();
    const double maintenant = horloge_->epoque_s();
    const ::verrou::Essai essai =
        occupation::attendre_resultat([&] { return ::verrou::essayer(dossier, compte, texte, maintenant, *horloge_); });
    // Tested before the ordinary refusal: with no code left, a count of remaining attempts would
    // mean nothing.
    if (essai.epuise) {
        message->setText(QStringLiteral("Trop d'essais : le code de ce poste est effacé."));
        Q_EMIT epuise();
        return;
    }
    if (!essai.ok) {
        QString phrase_ = essai.trop_tot ? QStringLiteral("Patientez avant de réessayer.")
                                         : QStringLiteral("Ce n'est pas le bon code.");
        phrase_ += QStringLiteral(" Encore ") + QString::number(essai.restants) + QStringLiteral(" essai") +
                   (essai.restants > 1 ? QStringLiteral("s") : QString()) +
                   QStringLiteral(" avant l'effacement du code.");
        if (essai.attente > 0) {
            // A wait read from a damaged file may be huge: bounded before any conversion.
            const double borne = std::min(essai.attente, 1e12);
            // Rounds up to whole seconds, so that the wait is not announced too short: 4.2 becomes
            // 5.199, then 5, while exactly 4 stays 4.
            const long long secondes = static_cast<long long>(std::trunc(borne + 0.999));
            phrase_ += QStringLiteral(" Prochain essai dans ") + QString::number(secondes) + QStringLiteral(" s.");
            patienter(essai.attente);
        }
        message->setText(phrase_);
        return;
    }

    std::optional<QByteArray> cle = essai.cle;
    // A good attempt may come back without its key, which is then derived from the same text.
    if (!cle) cle = occupation::attendre_resultat([&] { return ::verrou::cle(dossier, compte, texte); });

    QString ouvert_secret;
    bool resceller = false;
    if (!scelle_garde.isEmpty() && cle) {
        // A sealed text that does not open leaves the token empty without refusing the entry: the
        // code itself was good.
        ouvert_secret = ::verrou::desceller_avec(*cle, scelle_garde).value_or(QString());
    } else if (!clair.isEmpty() && cle) {
        // A token kept in the clear by an earlier version must now be sealed.
        ouvert_secret = clair;
        resceller = true;
    }
    // The open sign-in's token takes precedence as the one to seal again. `ouvert` still carries
    // only what was unsealed or kept in the clear, so it can be empty while `tenu` is not.
    const QString tenu = courant.isEmpty() ? ouvert_secret : courant;

    // Hardening changes the key, so it waits until a token is in hand to seal again; otherwise the
    // stored text would be left with no key to open it. When `durcir` returns nothing, the former
    // key stays in use.
    if (!tenu.isEmpty() && ::verrou::a_durcir(dossier, compte)) {
        if (const auto nouvelle =
                occupation::attendre_resultat([&] { return ::verrou::durcir(dossier, compte, texte); })) {
            // The old sealed text no longer opens under the new key.
            cle = nouvelle;
            resceller = true;
        }
    }
    // The stored text may hold an older token than the open sign-in, so it is replaced even when
    // the key has not changed.
    if (!courant.isEmpty() && cle) resceller = true;
    // Sent before `ouvert`, so that the stored text matches the key handed over next. A plain
    // entry that unseals its token, with no hardening and no open sign-in, emits nothing here.
    if (resceller && cle && !tenu.isEmpty()) Q_EMIT scelle(::verrou::sceller_avec(*cle, tenu));

    message->clear();
    Q_EMIT ouvert(ouvert_secret, cle.value_or(QByteArray()));
}

// The field is disabled along with the button, since Return in it also submits. The secondary
// button stays usable during the wait.
void EcranVerrou::patienter(double secondes) {
    bouton->setEnabled(false);
    code->setEnabled(false);
    // Bounded so that the sum below fits an `int`: two billion plus 50 is under 2147483647. A wait
    // of 4.2 s starts the timer at 4250 ms, the extra 50 bringing the entry back just after the
    // wait has ended.
    const double millisecondes = std::clamp(secondes * 1000.0, 0.0, 2.0e9);
    rallumage_->start(static_cast<int>(millisecondes) + 50);
}

}  // namespace ui::verrou
