// CTest label: profil
// The profile screen: the account, the workstation and the instance as the demo instance serves
// them, and offline with nothing kept; the revision gate of the account pages; the refused writes
// shown most recent first and erased offline; the sign-out through the workspace, which empties
// the read cache; the keyboard alone at 1024 × 600; and the picture of the screen.
#include "ui/profil/soutien_profil.h"

#include "soutien/clavier_souris.h"
#include "soutien/fuseau.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/theme_pose.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"

#include <QFileInfo>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextDocument>

#include <algorithm>

namespace {

using essai_profil::cliquer;
using Poste = essai_profil::PosteDansLEspace;

// Asks the instance directly, without a token and without the workstation's client, and keeps the
// codes in the order served. The caller sorts them itself, so a screen that merely copied the
// served order would be caught.
QStringList fonctions_servies(const soutien::InstanceDemo& instance) {
    const soutien::InstanceDemo::Reponse r = instance.appeler(QStringLiteral("GET"), QStringLiteral("/capacites/"));
    QStringList f;
    for (const Json& code : valeurs::champ(r.json, "fonctions")) f << valeurs::texte(code);
    return f;
}

// The expected texts are rebuilt from the raw answers of the instance rather than written out, so
// the test follows whatever account, schools and functions the demo holds.
TEST(Profil, le_compte_le_poste_et_l_instance_de_demo) {
    soutien::InstanceDemo instance;
    Poste poste(essai_profil::connecte(instance, instance.identifiant(), instance.mot_de_passe()),
                essai_profil::capacites_de(instance));
    // Attached before ouvrir(), since a spy records only what is emitted after it is made and the
    // signal checked below comes with the opening.
    QSignalSpy reseau(poste.ecran, &ecran::EcranMetier::reseau);
    ASSERT_TRUE(poste.ouvrir());

    const Json moi = instance.appeler(QStringLiteral("GET"), QStringLiteral("/moi/"), nullptr, instance.jeton()).json;
    const Json& u = moi["utilisateur"];
    // First name, last name, then the displayed role after a middle dot: Awa, Sy and direction
    // would give "Awa Sy · direction".
    EXPECT_EQ(poste.ecran->nom->text(),
              json::qstring(u["first_name"].get<std::string>() + " " + u["last_name"].get<std::string>() + " · " +
                            u["role_display"].get<std::string>()));
    QStringList ecoles;
    for (const Json& e : moi["ecoles"]) ecoles << json::qstring(e["nom"].get<std::string>());
    // With a single school the ", " between names would never appear and the comparison below
    // would not test the joining.
    ASSERT_GE(ecoles.size(), 2);
    EXPECT_EQ(poste.ecran->ecoles->text(), QStringLiteral("Écoles : ") + ecoles.join(QStringLiteral(", ")));
    // The count must be asserted first: at(0) on an empty spy is out of range. One opening reports
    // the network state once, here as true.
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_EQ(reseau.at(0).at(0).toBool(), true);
    EXPECT_EQ(poste.bandeau(), QString());

    // The instance's functions, whatever order it declares them in, in words and in ascending order.
    QStringList attendues;
    for (const QString& code : fonctions_servies(instance)) attendues << ui::profil::libelle_de_fonction(code);
    ASSERT_GE(attendues.size(), 3);
    // Sorted on the words and not on the codes, because two codes in order may have labels that
    // are not. localeAwareCompare follows the locale's rules for accented letters, where a plain
    // comparison would put É after Z.
    std::sort(attendues.begin(), attendues.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(poste.ecran->ligne_fonctions->text(),
              QStringLiteral("Fonctions : ") + attendues.join(QStringLiteral(", ")));
    // Both values come from the capabilities handed to the workspace: version 1.4.0 at revision 40
    // would read "Version 1.4.0 · API v1 · révision 40".
    EXPECT_EQ(poste.ecran->ligne_version->text(), QStringLiteral("Version ") + poste.capacites.version_instance +
                                                      QStringLiteral(" · API v1 · révision ") +
                                                      QString::number(poste.capacites.revision));
    EXPECT_EQ(poste.ecran->champ_version->valeur->text(), identite::VERSION);
    EXPECT_FALSE(poste.ecran->note_disque->text().isEmpty());
    EXPECT_TRUE(poste.ecran->bouton_mot_de_passe->isEnabled());
}

// The client points at a closed port and the cache sits in a new folder, so neither source can
// give the account. The screen must then warn, report the network as absent and leave the name
// empty.
TEST(Profil, hors_ligne_sans_rien_garde_le_compte_n_est_pas_lu) {
    Poste poste(essai_profil::client_sans_reseau(), essai_profil::a_la_revision(40));
    QSignalSpy reseau(poste.ecran, &ecran::EcranMetier::reseau);
    ASSERT_TRUE(poste.ouvrir());
    EXPECT_EQ(poste.bandeau(), QStringLiteral("Compte non lu : ouvrez une fois le poste avec du réseau."));
    EXPECT_EQ(poste.ecran->bandeau->ton, QStringLiteral("alerte"));
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_FALSE(reseau.at(0).at(0).toBool());
    EXPECT_EQ(poste.ecran->nom->text(), QString());
    // Not remembered as done: the next opening tries again.
    EXPECT_FALSE(poste.ecran->servi.has_value());
}

// 37 and 38 stand on each side of the threshold, and 0 is the revision that default capabilities
// display, as the last check shows. The gate depends on the revision alone: no case here has a
// network.
TEST(Profil, les_pages_du_compte_a_partir_de_la_revision_38) {
    struct Cas {
        int revision;
        bool servies;
    };
    for (const Cas& cas : {Cas{37, false}, Cas{38, true}, Cas{0, false}}) {
        // A new workstation for each case, destroyed at the end of the turn, so a page opened at
        // 38 cannot be found by the search made at 0.
        Poste poste(essai_profil::client_sans_reseau(), essai_profil::a_la_revision(cas.revision));
        SCOPED_TRACE(cas.revision);
        ASSERT_TRUE(poste.ouvrir());
        EXPECT_EQ(poste.ecran->bouton_coordonnees->isEnabled(), cas.servies);
        EXPECT_EQ(poste.ecran->bouton_mot_de_passe->isEnabled(), cas.servies);
        // isVisible() is true only when the parents are visible too, which is why this is read
        // after ouvrir().
        EXPECT_EQ(poste.ecran->note_compte->isVisible(), !cas.servies);
        EXPECT_EQ(poste.ecran->note_compte->text(), cas.servies ? QString() : ui::profil::EcranProfil::NOTE_COMPTE);
        // A disabled button opens nothing.
        QTest::mouseClick(poste.ecran->bouton_mot_de_passe, Qt::LeftButton);
        EXPECT_EQ(poste.page<ui::profil::PageMotDePasse>() != nullptr, cas.servies);
    }
    // An instance that says nothing of itself.
    Poste muet(essai_profil::client_sans_reseau(), capacites::Capacites{});
    // The screen is not opened here: the line must already be written once the workspace is built.
    EXPECT_EQ(muet.ecran->ligne_version->text(), QStringLiteral("Version inconnue · API v1 · révision 0"));
}

// 14 November 2026, 22:13 UTC, and a day earlier.
constexpr qint64 QUATORZE_NOVEMBRE = 1794694380000;

TEST(Profil, les_envois_refuses_du_plus_recent_au_plus_ancien_puis_effaces_hors_ligne) {
    // The expected lines hold hours and minutes, so the zone has to be fixed: one hour east of
    // UTC, 22:13 would read 23:13.
    Fuseau utc("UTC");
    // 86400000 ms is 24 hours, so the clock starts on 13 November at 22:13. The queue follows the
    // later calls to poser(), and the clock is declared before the workstation so that it outlives
    // it.
    soutien::HorlogeFactice horloge(QUATORZE_NOVEMBRE - 86400000);
    Poste poste(essai_profil::client_sans_reseau(), essai_profil::a_la_revision(40), {1280, 800}, horloge);
    attente::FileDattente& file = *poste.file;
    const QString premier = file.empiler(QStringLiteral("Paiement <b>Awa</b>"), QStringLiteral("POST"),
                                         QStringLiteral("/ressources/encaissements/"), Json{{"montant", 5000}});
    horloge.poser(QUATORZE_NOVEMBRE);
    const QString second = file.empiler(QStringLiteral("Absence de Sy"), QStringLiteral("POST"),
                                        QStringLiteral("/ressources/absences/"), Json::object());
    // Queued under an identifier chosen here and never refused, this operation is the witness that
    // erasing the refusals leaves pending work alone.
    file.empiler(QStringLiteral("Élève Ba"), QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/11/"),
                 Json{{"nom", "Ba"}}, QStringLiteral("attend"));
    // Each refusal is noted at the time its operation was queued, so the expected date is the same
    // whichever of the two moments is displayed. The older one is noted first, which makes the
    // screen's order the reverse of the noting order.
    horloge.poser(QUATORZE_NOVEMBRE - 86400000);
    file.noter_rejet(*file.operation(premier), QStringLiteral("Montant <img src=x> refusé."));
    horloge.poser(QUATORZE_NOVEMBRE);
    file.noter_rejet(*file.operation(second), QStringLiteral("Élève inconnu."));
    // Three operations queued less two refused: a refused one no longer counts as waiting.
    ASSERT_EQ(file.nombre(), 1);

    EXPECT_FALSE(poste.ecran->bloc_refus->isVisible());
    ASSERT_TRUE(poste.ouvrir());
    // The load failed (offline): F5 runs it again, each refusal still once.
    soutien::touche(Qt::Key_F5, Qt::NoModifier, poste.espace.get());
    ASSERT_TRUE(poste.ecran->bloc_refus->isVisible());
    // Still two after the second load: lines added without clearing the earlier ones would make
    // four.
    ASSERT_EQ(poste.ecran->lignes_refus.size(), 2);
    QStringList lus;
    // The labels are rich text, so the words of a label or a refusal must be escaped before they
    // go in. Passing the HTML through a document gives what a reader sees: an escaped <b> comes
    // back as those characters, while a raw one would become formatting and vanish from the plain
    // text.
    for (QLabel* l : poste.ecran->lignes_refus) {
        EXPECT_EQ(l->textFormat(), Qt::RichText);
        QTextDocument d;
        d.setHtml(l->text());
        lus << d.toPlainText();
    }
    EXPECT_EQ(lus, (QStringList{QStringLiteral("Absence de Sy — 14/11 22:13\nÉlève inconnu."),
                                QStringLiteral("Paiement <b>Awa</b> — 13/11 22:13\nMontant <img src=x> refusé.")}));
    // Between the explanatory sentence and the button.
    QVBoxLayout* corps = poste.ecran->bloc_refus->corps;
    EXPECT_LT(corps->indexOf(poste.ecran->note_refus), corps->indexOf(poste.ecran->lignes_refus[0]));
    EXPECT_LT(corps->indexOf(poste.ecran->lignes_refus[1]), corps->indexOf(poste.ecran->bouton_refus));
    // The banner says the account could not be read, yet the refusals are listed: they come from
    // the workstation's own queue and need neither network nor cache.
    EXPECT_EQ(poste.bandeau(), ui::profil::EcranProfil::RIEN_EN_MEMOIRE);

    QSignalSpy changee(poste.ecran, &ui::profil::EcranProfil::file_changee);
    cliquer(poste.ecran->bouton_refus);
    EXPECT_FALSE(poste.ecran->bloc_refus->isVisible());
    // One signal for the whole erasure, not one for each refusal.
    EXPECT_EQ(changee.count(), 1);
    EXPECT_TRUE(file.rejets().empty());
    EXPECT_EQ(file.nombre(), 1);
    EXPECT_TRUE(file.operation(QStringLiteral("attend")).has_value());
}

TEST(Profil, se_deconnecter_vide_le_cache_de_lecture_et_sort) {
    essai_commandes::Hors poste;
    auto espace = poste.espace();
    essai_commandes::montrer(*espace);
    QSignalSpy sortie(espace.get(), &espace::Espace::deconnexion);
    // The account must be in the cache beforehand, otherwise its absence after the sign-out would
    // prove nothing.
    ASSERT_TRUE(poste.cache->lire(essai_commandes::RACINE_HORS, QStringLiteral("/moi/")).has_value());
    auto* profil = qobject_cast<ui::profil::EcranProfil*>(espace->ecran_de(QStringLiteral("profil")));
    ASSERT_NE(profil, nullptr);
    // Ctrl+, leads to the screen, which reads the account kept for the offline mode.
    essai_commandes::taper(espace.get(), Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
    ASSERT_EQ(espace->code_courant(), QStringLiteral("profil"));
    EXPECT_EQ(profil->nom->text(), QStringLiteral("Amina Diallo · direction"));

    cliquer(profil->bouton_deconnexion);
    EXPECT_EQ(sortie.count(), 1);
    EXPECT_FALSE(poste.cache->lire(essai_commandes::RACINE_HORS, QStringLiteral("/moi/")).has_value());
    // The cache's file itself is gone, not just this entry.
    EXPECT_FALSE(QFileInfo::exists(poste.cache->chemin()));

    // The workspace's sign-out command clicks the same button: the cache is emptied again.
    poste.cache->poser(essai_commandes::RACINE_HORS, QStringLiteral("/moi/"), Json{{"utilisateur", Json::object()}});
    EXPECT_TRUE(espace->executer(QStringLiteral("deconnexion")));
    // The spy is never cleared, so 2 is the first sign-out plus this one.
    EXPECT_EQ(sortie.count(), 2);
    EXPECT_FALSE(poste.cache->lire(essai_commandes::RACINE_HORS, QStringLiteral("/moi/")).has_value());
}

TEST(Profil, au_clavier_seul_en_1024_sur_600) {
    soutien::ThemePose theme(QStringLiteral("clair"));
    Fuseau utc("UTC");
    soutien::HorlogeFactice horloge(QUATORZE_NOVEMBRE);
    Poste poste(essai_profil::client_sans_reseau(), essai_profil::a_la_revision(40), {1024, 600}, horloge);
    const QString id = poste.file->empiler(QStringLiteral("Paiement"), QStringLiteral("POST"),
                                           QStringLiteral("/ressources/encaissements/"), Json::object());
    // The refusal is there to show its block: a hidden button cannot take the focus, and the first
    // Tab expected below would miss it.
    poste.file->noter_rejet(*poste.file->operation(id), QStringLiteral("Refusé."));
    ASSERT_TRUE(poste.ouvrir());
    ui::profil::EcranProfil& e = *poste.ecran;

    // From the header's sign-out, Tab goes through the controls top to bottom, each brought into
    // view and drawn otherwise than without the focus.
    const QList<QWidget*> attendus = {e.bouton_refus, e.bouton_coordonnees, e.bouton_mot_de_passe, e.bouton_journal};
    // A click on a line of text gives the window the keyboard; Tab then reaches the header.
    QTest::mouseClick(e.nom, Qt::LeftButton);
    // Bounded to 20 presses so that an unreachable button fails the assertion below instead of
    // looping forever. While nothing holds the focus, the key goes to the screen.
    for (int i = 0; i < 20 && QApplication::focusWidget() != e.bouton_deconnexion; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), e.bouton_deconnexion);
    for (QWidget* attendu : attendus) {
        // Taken while the previous control still has the focus, to be compared with the picture
        // after Tab.
        const QImage sans = attendu->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), attendu)
            << qobject_cast<QAbstractButton*>(attendu)->text().toStdString();
        QCoreApplication::processEvents();
        // The button's rectangle in the viewport's coordinates, which must fit entirely: 32 pixels
        // high at y = 580 in a viewport of 600, it would end at 611 and fail.
        const QRect dans_la_vue(attendu->mapTo(e.defilement->viewport(), QPoint(0, 0)), attendu->size());
        EXPECT_TRUE(e.defilement->viewport()->rect().contains(dans_la_vue));
        EXPECT_NE(attendu->grab().toImage(), sans);
    }
    // Space on the focused button opens the password page, Escape closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), e.bouton_mot_de_passe);
    QTest::keyClick(e.bouton_mot_de_passe, Qt::Key_Space);
    auto* page = poste.page<ui::profil::PageMotDePasse>();
    ASSERT_NE(page, nullptr);
    QTest::keyClick(page->ancien, Qt::Key_Escape);
    EXPECT_TRUE(page->est_finie());
    EXPECT_EQ(e.lignes_refus.size(), 1);
}

TEST(Profil, image_de_l_ecran_de_demo) {
    soutien::InstanceDemo instance;
    soutien::ThemePose theme(QStringLiteral("clair"));
    // A workstation attached to the instance, in a data folder of its own.
    soutien::DossierTemporaire donnees;
    const QByteArray avant = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", donnees.chemin().toUtf8());
    // Puts the variable back on leaving the test, even when a failed ASSERT returns early.
    // Declared after the folder, it is destroyed first, so the variable stops naming the folder
    // before that goes.
    struct Remettre {
        QByteArray valeur;
        ~Remettre() { qputenv("XDG_DATA_HOME", valeur); }
    } remettre{avant};
    config::Configuration configuration = config::charger();
    configuration.instance_url = instance.adresse();
    // Saved before the workstation is built: the address is not passed to it, so the attachment
    // shown can only come from the stored configuration.
    config::enregistrer(configuration);
    Poste poste(essai_profil::connecte(instance, instance.identifiant(), instance.mot_de_passe()),
                essai_profil::capacites_de(instance), {1280, 800});
    ASSERT_TRUE(poste.ouvrir());
    // Guards against a picture of a screen whose account did not load.
    ASSERT_FALSE(poste.ecran->nom->text().isEmpty());
    EXPECT_EQ(poste.ecran->champ_rattachement->valeur->text(), instance.adresse());
    QCoreApplication::processEvents();
    const QImage image = poste.ecran->grab().toImage();
    ASSERT_FALSE(image.isNull());
    soutien::DossierTemporaire temporaire;
    // The variable names the file to keep; without it the picture goes to a temporary folder. The
    // image is compared with no reference, only checked to exist and to be written.
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_PROFIL");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("profil.png")) : demande;
    // The format is given explicitly, so a requested name needs no .png ending.
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}

}  // namespace
