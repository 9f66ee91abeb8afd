// CTest label: theme
// The unlock screen driven offscreen: defining a code, wrong codes and their waits, the fifth
// wrong code, and good codes handing over the token and the sealing key.
#include "socle/json.h"
#include "soutien/impression.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/verrou.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <openssl/evp.h>

using ui::verrou::EcranVerrou;

namespace {

// The reference is valid only once the test program has created a QApplication; with a plain
// QCoreApplication the cast gives null.
QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// An account key is the server's address, "|" and the user's name. The screen shows only the name,
// hence "amina" in the expected sentences.
const QString COMPTE = QStringLiteral("https://lycee.example|amina");
// A fixed salt of 16 bytes makes each derivation repeatable from one run to the next.
const QByteArray SEL = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// An entry of the current form with cheap scrypt parameters, so that a test pays microseconds
// per attempt rather than the real 64 MiB derivation.
Json entree_legere(const QString& code, bool phrase = false) {
    // The derivation gives 96 bytes, of which only the first 32 go into the entry as "empreinte".
    // The other 64 are not written; 64 is also the length the tests expect of a sealing key.
    QByteArray brut(96, '\0');
    const QByteArray octets = code.toUtf8();
    // The cost figures 2, 1, 1 must stay equal to "n", "r" and "p" in the entry below, or a check
    // that derives again from the entry would reject the right code.
    EXPECT_EQ(EVP_PBE_scrypt(octets.constData(), static_cast<size_t>(octets.size()),
                             reinterpret_cast<const unsigned char*>(SEL.constData()), static_cast<size_t>(SEL.size()),
                             2, 1, 1, 0, reinterpret_cast<unsigned char*>(brut.data()), 96),
              1);
    Json e{{"sel", SEL.toHex().toStdString()},
           {"empreinte", brut.left(32).toHex().toStdString()},
           {"kdf", "scrypt"},
           {"n", 2},
           {"r", 1},
           {"p", 1},
           {"forme", 2}};
    // A code of digits carries no "genre" at all; its absence is what tells it from a passphrase.
    if (phrase) e["genre"] = "phrase";
    return e;
}

// An entry written by an older version: PBKDF2, no "kdf".
Json entree_ancienne(const QString& code) {
    QByteArray empreinte(32, '\0');
    const QByteArray octets = code.toUtf8();
    // Only 32 bytes are derived here, all of them the fingerprint. "forme" is 2 as in the scrypt
    // entry, so the missing "kdf" and cost figures are what mark this entry as the old kind.
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(octets.constData(), static_cast<int>(octets.size()),
                                reinterpret_cast<const unsigned char*>(SEL.constData()), static_cast<int>(SEL.size()),
                                200000, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(empreinte.data())),
              1);
    return Json{{"sel", SEL.toHex().toStdString()}, {"empreinte", empreinte.toHex().toStdString()}, {"forme", 2}};
}

// Writes the whole file with this single account in it, replacing whatever entry was there. Tests
// call it before they build the screen.
void poser_fichier(const soutien::DossierTemporaire& d, const Json& entree, const QString& compte = COMPTE) {
    d.ecrire("verrou.json", json::octets(json::ligne_echappee(Json{{json::utf8(compte), entree}})));
}

// Gives a null Json when the file does not parse or holds nothing for COMPTE; entries of other
// accounts are not looked at.
Json lire_entree(const soutien::DossierTemporaire& d) {
    const auto j = json::lire(d.lire("verrou.json"));
    if (!j || !j->contains(json::utf8(COMPTE))) return Json();
    return (*j)[json::utf8(COMPTE)];
}

// What the screen emitted, in order.
struct Signaux {
    // Built after the screen and before the first action, or early signals are missed. The lambdas
    // keep the address of this object, so it must stay in place and outlive the last signal.
    explicit Signaux(EcranVerrou& e) {
        QObject::connect(&e, &EcranVerrou::defini, [this] { suite.append("defini"); });
        QObject::connect(&e, &EcranVerrou::scelle, [this](const QString& s) {
            suite.append("scelle");
            scelle = s;
        });
        QObject::connect(&e, &EcranVerrou::ouvert, [this](const QString& s, const QByteArray& c) {
            suite.append("ouvert");
            secret = s;
            cle = c;
        });
        QObject::connect(&e, &EcranVerrou::epuise, [this] { suite.append("epuise"); });
        QObject::connect(&e, &EcranVerrou::connexion, [this] { suite.append("connexion"); });
    }
    // One list for all signals, so that a test checks their order as well as their number.
    QStringList suite;
    QString scelle;
    // Stays empty when the screen opens without handing a token over, as when the caller already
    // holds it open.
    QString secret;
    QByteArray cle;
};

// Found by object name; an empty string comes back when no label bears it, which makes the
// comparison in the test fail.
QString titre(const EcranVerrou& e) {
    for (QLabel* l : e.findChildren<QLabel*>()) {
        if (l->objectName() == "TitrePage") return l->text();
    }
    return QString();
}

// The gauge is passed over explicitly, so its text can never be taken for the explanation.
QString explication(const EcranVerrou& e) {
    for (QLabel* l : e.findChildren<QLabel*>()) {
        if (l->objectName() == "SousTitre" && l != e.jauge) return l->text();
    }
    return QString();
}

// With this attribute show() puts no window on the display, yet isVisible() answers as for a shown
// widget. Tests that skip this call use isHidden(), which does not depend on the parent being
// shown.
void montrer(EcranVerrou& e) {
    e.setAttribute(Qt::WA_DontShowOnScreen);
    e.resize(900, 640);
    e.show();
}

// Emitting the signal directly needs neither focus nor a key event, and works even while the field
// is disabled. The tests read the outcome as soon as this returns.
void taper(EcranVerrou& e, const QString& texte) {
    e.code->setText(texte);
    Q_EMIT e.code->returnPressed();
}

// Lets the re-enabling timer fire now rather than after its real delay.
void finir_l_attente(EcranVerrou& e) {
    auto* minuterie = e.findChild<QTimer*>("rallumage");
    ASSERT_NE(minuterie, nullptr);
    ASSERT_TRUE(minuterie->isActive());
    // Restarting with 0 also overwrites interval(), so a test reads the expected delay before
    // calling this. The fake clock does not move: the fields come back, but the wait counted by
    // that clock goes on.
    minuterie->start(0);
    // The bound of 100 turns of 5 ms at most keeps a timer that never fires from hanging the test.
    for (int i = 0; i < 100 && minuterie->isActive(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

TEST(EcranVerrou, LeModeDefinirEtSaJauge) {
    theme::appliquer(app(), "sombre");
    soutien::DossierTemporaire d;
    EcranVerrou e(d.chemin(), COMPTE, "definir");
    montrer(e);
    EXPECT_EQ(e.mode, "definir");
    EXPECT_EQ(titre(e), "Code de déverrouillage");
    EXPECT_EQ(explication(e),
              "Choisissez un code de six chiffres pour ouvrir ce poste sans réseau, avec les données de la dernière "
              "synchronisation. Il ne vaut que sur ce poste.");
    EXPECT_EQ(e.code->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e.code->placeholderText(), "code (6 chiffres au moins)");
    EXPECT_EQ(e.code->inputMethodHints(), Qt::ImhDigitsOnly);
    EXPECT_TRUE(e.phrase->isVisible());
    EXPECT_EQ(e.phrase->text(), "Une phrase de passe plutôt que des chiffres");
    EXPECT_EQ(e.phrase->toolTip(), "Plus longue à taper, bien plus dure à deviner pour qui aurait copié le disque.");
    EXPECT_TRUE(e.jauge->isVisible());
    EXPECT_TRUE(e.jauge->text().isEmpty());
    EXPECT_EQ(e.bouton->text(), "Enregistrer le code");
    EXPECT_EQ(e.bouton->property("role").toString(), "principal");
    EXPECT_EQ(e.secondaire->text(), "Plus tard");
    EXPECT_EQ(e.message->property("role").toString(), "erreur");
    // Plain text everywhere means that a name or message holding markup is shown as typed, not
    // interpreted.
    for (QLabel* l : e.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);

    e.code->setText("abcdefghijkl");  // twelve different lower-case letters: 56 bits
    EXPECT_EQ(e.jauge->text(), "Solidité : ■■□□  moyen");
    // Too short a text still gets a gauge, with no square filled, while an empty field gets none.
    e.code->setText("12");
    EXPECT_EQ(e.jauge->text(), "Solidité : □□□□  trop court");
    e.code->setText("");
    EXPECT_TRUE(e.jauge->text().isEmpty());

    e.code->setText("abcdefghijkl");
    // Ticking the box changes the hint and the keyboard but keeps the text typed and its score.
    e.phrase->setChecked(true);
    EXPECT_EQ(e.code->placeholderText(), "phrase de passe (12 caractères au moins)");
    EXPECT_EQ(e.code->inputMethodHints(), Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    EXPECT_EQ(e.code->text(), "abcdefghijkl");
    EXPECT_EQ(e.jauge->text(), "Solidité : ■■□□  moyen");
    e.phrase->setChecked(false);
    EXPECT_EQ(e.code->placeholderText(), "code (6 chiffres au moins)");
    // Typing and ticking write nothing; the file waits for the code to be confirmed.
    EXPECT_FALSE(d.existe("verrou.json"));
}

TEST(EcranVerrou, DefinirRefuseCeQuiNeVaPas) {
    const soutien::ThemePose clair("clair");
    soutien::DossierTemporaire d;
    EcranVerrou e(d.chemin(), COMPTE, "definir");
    Signaux s(e);
    // Each case gives the state of the passphrase box, the text typed and the message expected.
    // Some break two rules and so fix the order of the checks: "482913" as a passphrase is also
    // under 12 characters, yet the message is about digits.
    const std::pair<bool, std::pair<const char*, const char*>> cas[] = {
        {true, {"482913", "Une phrase de passe contient autre chose que des chiffres."}},
        {false, {"bonjour le monde", "Des chiffres seulement, ou cochez « phrase de passe »."}},
        {false, {"", "Le code ne peut pas être vide."}},
        {true, {"", "Le code ne peut pas être vide."}},
        {false, {"12345", "Le code fait au moins 6 chiffres."}},
        {false, {"111111", "Un seul chiffre répété se devine du premier coup."}},
        {true, {"court", "Une phrase de passe fait au moins 12 caractères (ou choisissez un code de 6 chiffres)."}},
    };
    // One screen serves all the cases, so each refusal must leave it usable for the next.
    for (const auto& [coche, paire] : cas) {
        e.phrase->setChecked(coche);
        e.code->setText(paire.first);
        e.bouton->click();
        EXPECT_EQ(e.message->text(), paire.second) << paire.first;
        EXPECT_TRUE(e.code->text().isEmpty()) << paire.first;
    }
    EXPECT_TRUE(s.suite.isEmpty());
    EXPECT_FALSE(e.cle_scellement.has_value());
    EXPECT_FALSE(d.existe("verrou.json"));
    // Declining also ends with `defini`, so that signal alone does not prove a code exists; the
    // empty cle_scellement tells the two outcomes apart.
    e.secondaire->click();  // "Plus tard"
    EXPECT_EQ(s.suite, QStringList{"defini"});
    EXPECT_FALSE(e.cle_scellement.has_value());
}

TEST(EcranVerrou, DefinirUnCodeScelleLeJetonDeLaConnexion) {
    theme::appliquer(app(), "sombre");
    soutien::DossierTemporaire d;
    const QString jeton = R"({"r": "rafraichissement-123", "t": "jwt"})";
    EcranVerrou e(d.chemin(), COMPTE, "definir", nullptr, {.nom = "amina", .secret = jeton});
    Signaux s(e);
    taper(e, "482913");
    // The sealed token goes out before `defini`, so a listener already has it when the screen
    // reports that it is done.
    EXPECT_EQ(s.suite, (QStringList{"scelle", "defini"}));
    ASSERT_TRUE(e.cle_scellement.has_value());
    EXPECT_EQ(e.cle_scellement->size(), 64);
    EXPECT_TRUE(::verrou::est_scelle(s.scelle));
    // The key kept by the screen must open what was emitted and give back the token exactly,
    // character for character.
    EXPECT_EQ(::verrou::desceller_avec(*e.cle_scellement, s.scelle), jeton);
    EXPECT_TRUE(e.code->text().isEmpty());
    const Json entree = lire_entree(d);
    EXPECT_EQ(entree.value("forme", 0), 2);
    EXPECT_EQ(entree.value("kdf", ""), "scrypt");
    EXPECT_FALSE(entree.contains("genre"));
}

TEST(EcranVerrou, UnMauvaisCodeFaitPatienterPuisLeBonOuvre) {
    theme::appliquer(app(), "sombre");
    soutien::DossierTemporaire d;
    poser_fichier(d, entree_legere("482913"));
    soutien::HorlogeFactice horloge;
    // Derived from the file before the screen exists, to compare later with the key `ouvert`
    // carries. The dereference relies on the code being the right one.
    const QByteArray cle_attendue = *::verrou::cle(d.chemin(), COMPTE, "482913");
    const QString jeton = R"({"r": "jeton-du-coffre", "t": "oauth2"})";
    // The token is given only in sealed form, so the screen can return it only by deriving the
    // same key from the code. The clock is passed by address and is declared first, so it outlives
    // the screen.
    EcranVerrou e(d.chemin(), COMPTE, "saisir", nullptr,
                  {.scelle = ::verrou::sceller_avec(cle_attendue, jeton), .horloge = &horloge});
    montrer(e);
    Signaux s(e);
    EXPECT_EQ(titre(e), "Poste verrouillé");
    EXPECT_EQ(explication(e), "Établissement injoignable. Saisissez le code de amina pour ouvrir le poste avec les "
                              "données de la dernière synchronisation.");
    EXPECT_EQ(e.code->placeholderText(), "code");
    EXPECT_FALSE(e.phrase->isVisible());
    EXPECT_FALSE(e.jauge->isVisible());
    EXPECT_EQ(e.bouton->text(), "Ouvrir");
    EXPECT_EQ(e.secondaire->text(), "Se connecter au serveur");

    // An empty field is a counted wrong code.
    taper(e, "");
    EXPECT_EQ(e.message->text(),
              "Ce n'est pas le bon code. Encore 4 essais avant l'effacement du code. Prochain essai dans 1 s.");
    EXPECT_TRUE(e.code->text().isEmpty());
    EXPECT_FALSE(e.bouton->isEnabled());
    EXPECT_FALSE(e.code->isEnabled());
    // The way to the server stays open during a wait; only the code is held back.
    EXPECT_TRUE(e.secondaire->isEnabled());
    auto* minuterie = e.findChild<QTimer*>("rallumage");
    ASSERT_NE(minuterie, nullptr);
    EXPECT_TRUE(minuterie->isSingleShot());
    // The wait of 1 s plus a margin of 50 ms: 1000 + 50.
    EXPECT_EQ(minuterie->interval(), 1050);
    // The count lives in the entry on disk, not just in the screen.
    EXPECT_EQ(lire_entree(d).value("echecs", 0), 1);
    finir_l_attente(e);
    EXPECT_TRUE(e.bouton->isEnabled());
    EXPECT_TRUE(e.code->isEnabled());
    // The message keeps the seconds written at the failure.
    EXPECT_TRUE(e.message->text().endsWith("Prochain essai dans 1 s."));

    // Too early (0.2 s left): not examined, shown as 1 s, and the wait starts again.
    horloge.avancer(800);
    taper(e, "482913");
    EXPECT_EQ(e.message->text(),
              "Patientez avant de réessayer. Encore 4 essais avant l'effacement du code. Prochain essai dans 1 s.");
    // 800 ms of the 1000 have passed, so 200 remain, plus the margin of 50. The count still says 4
    // attempts: a code typed too early costs nothing, even the right one.
    EXPECT_EQ(minuterie->interval(), 250);
    EXPECT_FALSE(e.bouton->isEnabled());
    EXPECT_TRUE(s.suite.isEmpty());
    finir_l_attente(e);

    // 800 + 200 makes exactly 1000 ms, and the end of the wait is already late enough.
    horloge.avancer(200);
    e.code->setText("482913");
    // click() does nothing on a disabled button, so the wait had to be finished first. This also
    // covers the button, where the earlier attempts went through the Enter key.
    e.bouton->click();
    EXPECT_EQ(s.suite, QStringList{"ouvert"});  // a sealed token that opens needs no resealing
    EXPECT_EQ(s.secret, jeton);
    EXPECT_EQ(s.cle, cle_attendue);
    EXPECT_TRUE(e.message->text().isEmpty());
    // A good code removes the count altogether, so past errors do not weigh on the next unlocking.
    EXPECT_FALSE(lire_entree(d).contains("echecs"));

    e.secondaire->click();
    EXPECT_EQ(s.suite.last(), "connexion");
}

TEST(EcranVerrou, LeCinquiemeMauvaisCodeEffaceLeCode) {
    const soutien::ThemePose clair("clair");
    soutien::DossierTemporaire d;
    poser_fichier(d, entree_legere("482913"));
    soutien::HorlogeFactice horloge;
    EcranVerrou e(d.chemin(), COMPTE, "saisir", nullptr, {.nom = "Amina", .horloge = &horloge});
    montrer(e);
    Signaux s(e);
    // Seconds to wait after each failure, with the full message; the last one also checks the
    // singular "1 essai".
    const std::pair<int, const char*> attendus[] = {
        {1, "Ce n'est pas le bon code. Encore 4 essais avant l'effacement du code. Prochain essai dans 1 s."},
        {5, "Ce n'est pas le bon code. Encore 3 essais avant l'effacement du code. Prochain essai dans 5 s."},
        {15, "Ce n'est pas le bon code. Encore 2 essais avant l'effacement du code. Prochain essai dans 15 s."},
        {30, "Ce n'est pas le bon code. Encore 1 essai avant l'effacement du code. Prochain essai dans 30 s."},
    };
    for (const auto& [attente, phrase] : attendus) {
        taper(e, "000000");
        EXPECT_EQ(e.message->text(), phrase);
        EXPECT_FALSE(e.bouton->isEnabled());
        // Read before finir_l_attente, which sets the interval to 0. For the second failure it is
        // 5 × 1000 + 50 = 5050.
        EXPECT_EQ(e.findChild<QTimer*>("rallumage")->interval(), attente * 1000 + 50);
        finir_l_attente(e);
        // Both steps are needed: the timer gives the field and button back, and the clock makes
        // the next code count as an attempt instead of being refused as too early.
        horloge.avancer(attente * 1000);
    }
    taper(e, "000000");
    EXPECT_EQ(e.message->text(), "Trop d'essais : le code de ce poste est effacé.");
    // The fifth failure erases the entry and announces it, with no further wait in the message.
    EXPECT_EQ(s.suite, QStringList{"epuise"});
    EXPECT_FALSE(::verrou::existe(d.chemin(), COMPTE));
    // Without an entry, even the right code reads as erased.
    taper(e, "482913");
    EXPECT_EQ(s.suite, (QStringList{"epuise", "epuise"}));
}

TEST(EcranVerrou, UnJetonGardeEnClairEstScelleAuBonCode) {
    soutien::DossierTemporaire d;
    poser_fichier(d, entree_legere("482913"));
    const QString clair = R"({"r": "ancien-jeton", "t": "jwt"})";
    // The token arrives unsealed here. The right code opens the screen and also yields a sealed
    // copy, emitted first, so the caller can replace the clear one.
    EcranVerrou e(d.chemin(), COMPTE, "saisir", nullptr, {.clair = clair});
    Signaux s(e);
    taper(e, "482913");
    EXPECT_EQ(s.suite, (QStringList{"scelle", "ouvert"}));
    EXPECT_EQ(s.secret, clair);
    ASSERT_EQ(s.cle.size(), 64);
    EXPECT_EQ(::verrou::desceller_avec(s.cle, s.scelle), clair);
}

TEST(EcranVerrou, AuVerrouillageLeJetonOuvertEstScelle) {
    soutien::DossierTemporaire d;
    poser_fichier(d, entree_legere("482913"));
    const QString courant = R"({"r": "jeton-ouvert", "t": "jwt"})";
    EcranVerrou e(d.chemin(), COMPTE, "saisir", nullptr,
                  {.nom = "amina", .raison = "Saisissez le code pour reprendre.", .courant = courant});
    Signaux s(e);
    // A given reason takes the place of the default sentence about the unreachable server.
    EXPECT_EQ(explication(e), "Saisissez le code pour reprendre.");
    taper(e, "482913");
    EXPECT_EQ(s.suite, (QStringList{"scelle", "ouvert"}));
    // The caller passed this token in as already open, so `ouvert` does not repeat it; only the
    // sealed copy and the key are new.
    EXPECT_TRUE(s.secret.isEmpty());
    EXPECT_EQ(s.cle, *::verrou::cle(d.chemin(), COMPTE, "482913"));
    EXPECT_EQ(::verrou::desceller_avec(s.cle, s.scelle), courant);
}

TEST(EcranVerrou, DurcirRecritLAncienCodeEtRescelle) {
    soutien::DossierTemporaire d;
    poser_fichier(d, entree_ancienne("482913"));
    // Checks the starting point: without it, the same question after the unlocking would prove
    // nothing.
    ASSERT_TRUE(::verrou::a_durcir(d.chemin(), COMPTE));
    const QString courant = R"({"r": "jeton-de-la-connexion", "t": "jwt"})";
    EcranVerrou e(
        d.chemin(), COMPTE, "durcir", nullptr,
        {.nom = "amina", .raison = "Le code sera réécrit plus solidement, sans changer.", .courant = courant});
    Signaux s(e);
    // Hardening is a variant of entering a code, so the mode reads "saisir"; the title and the
    // second button are what differ.
    EXPECT_EQ(e.mode, "saisir");
    EXPECT_EQ(titre(e), "Code de déverrouillage");
    EXPECT_EQ(e.secondaire->text(), "Plus tard");
    EXPECT_EQ(e.bouton->text(), "Ouvrir");
    EXPECT_TRUE(e.phrase->isHidden());
    EXPECT_TRUE(e.jauge->isHidden());
    taper(e, "482913");
    EXPECT_EQ(s.suite, (QStringList{"scelle", "ouvert"}));
    EXPECT_TRUE(s.secret.isEmpty());
    ASSERT_EQ(s.cle.size(), 64);
    EXPECT_EQ(::verrou::desceller_avec(s.cle, s.scelle), courant);
    EXPECT_FALSE(::verrou::a_durcir(d.chemin(), COMPTE));
    // Derived again after the rewrite, with the same code. A key left over from the old entry
    // would not match, and the token sealed with it could not be opened at the next unlocking.
    EXPECT_EQ(s.cle, ::verrou::cle(d.chemin(), COMPTE, "482913"));  // the key of the new scrypt entry
    EXPECT_EQ(lire_entree(d).value("forme", 0), 2);
    // "Plus tard" in the harden variant says `defini`.
    e.secondaire->click();
    EXPECT_EQ(s.suite.last(), "defini");
}

TEST(EcranVerrou, UnePhraseDePassePoseeEstDemandeeCommeTelle) {
    soutien::DossierTemporaire d;
    // The "genre" of the entry, not a choice of the user, decides the wording and keyboard, and
    // the box stays hidden. This account key holds two "|", to show which one counts.
    poser_fichier(d, entree_legere("la mer est calme ce soir", true), "https://a|b|awa");
    EcranVerrou e(d.chemin(), "https://a|b|awa", "saisir");
    EXPECT_EQ(e.code->placeholderText(), "phrase de passe");
    EXPECT_FALSE(e.code->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    EXPECT_TRUE(e.phrase->isHidden());
    // The name is what follows the last "|" of the account key.
    EXPECT_EQ(explication(e), "Établissement injoignable. Saisissez le code de awa pour ouvrir le poste avec les "
                              "données de la dernière synchronisation.");
}

TEST(EcranVerrou, UnFichierQuiNePeutEtreEcritEstDitSansPlanter) {
    soutien::DossierTemporaire d;
    // The file's place is taken by a folder: the atomic write cannot replace it.
    ASSERT_TRUE(QDir(d.chemin()).mkdir("verrou.json"));
    EcranVerrou e(d.chemin(), COMPTE, "definir");
    Signaux s(e);
    taper(e, "482913");
    // The wording is left open; what matters is that a sentence is shown, since an empty message
    // would fail here.
    EXPECT_TRUE(e.message->text().endsWith(".")) << e.message->text().toStdString();
    // Neither `scelle` nor `defini` goes out when the write fails, so no listener believes a code
    // was set.
    EXPECT_TRUE(s.suite.isEmpty());
    // The code typed is cleared after a failure too, not just after a success.
    EXPECT_TRUE(e.code->text().isEmpty());
}
