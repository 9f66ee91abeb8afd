// CTest label: emploi_ecran_suite
// The iCalendar export of the view: the file's form, what it holds, the zone it names, the path
// it is written to and the banner's words, without any network.
#include "ecole.h"

#include "soutien/acces/enseignant.h"
#include "stockage/cache.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>

using essai_emploi::choisir;
using essai_emploi::Ecole;

namespace {

QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

}  // namespace

TEST(ExportIcs, LeFichierDeLaVue) {
    Ecole ecole;
    // A teacher's name long enough for folded lines.
    ecole.banc.poser("enseignants", {Json{{"id", "e1"},
                                          {"nom_complet", "Awa Traoré-Keïta de la Grande École Fondamentale de Bamako"},
                                          {"ecole", "E1"}}});
    auto e = ecole.ecran();
    choisir(e->choix_enseignant, "e1");
    const QString dossier = ecole.banc.dossier.chemin();
    e->exporter_ics(dossier + "/semaine.txt");
    const QString cible = dossier + "/semaine.ics";
    EXPECT_FALSE(QFile::exists(dossier + "/semaine.txt"));
    EXPECT_EQ(e->bandeau->texte(), "Exporté : " + cible + ". Ouvrez-le avec Outlook, Google Agenda ou le Calendrier.");
    const QByteArray octets = lire(cible);
    ASSERT_FALSE(octets.isEmpty());
    // CR LF after every line, none longer than 75 octets, no bare line feed.
    ASSERT_TRUE(octets.endsWith("\r\n"));
    const QList<QByteArray> lignes = octets.left(octets.size() - 2).split('\n');
    bool pliee = false;
    for (const QByteArray& l : lignes) {
        ASSERT_TRUE(l.endsWith('\r') || &l == &lignes.back()) << l.toStdString();
        EXPECT_LE(l.size() - (l.endsWith('\r') ? 1 : 0), 75) << l.toStdString();
        if (l.startsWith(' ')) pliee = true;
    }
    EXPECT_TRUE(pliee);
    const QString texte = QString::fromUtf8(octets);
    EXPECT_TRUE(texte.contains("X-WR-CALNAME:Emploi du temps · "));
    // No zone kept from the profile: the school's default.
    EXPECT_TRUE(texte.contains("TZID:Africa/Bamako\r\n"));
    EXPECT_TRUE(texte.contains("DTSTART;TZID=Africa/Bamako:20261214T080000"));
    // The cancelled Thursday is left out, the added Saturday and the changed Tuesday are in.
    EXPECT_FALSE(texte.contains("UID:cours-b1-20261217@"));
    EXPECT_TRUE(texte.contains("UID:ajout-ch3@"));
    EXPECT_TRUE(texte.contains("DTEND;TZID=Africa/Bamako:20261215T090000"));

    // A name without extension gets one.
    e->exporter_ics(dossier + "/sans-extension");
    EXPECT_TRUE(QFile::exists(dossier + "/sans-extension.ics"));
}

TEST(ExportIcs, UneClasseDontLeSeulCoursEstAnnule) {
    Ecole ecole;
    auto e = ecole.ecran();
    choisir(essai::acces(*e)._choix_classe(), "c2");
    const QString texte = e->contenu_ics();
    // No lesson, but the cycle's closed Friday as an all-day event.
    EXPECT_EQ(texte.count("BEGIN:VEVENT"), 1);
    EXPECT_TRUE(texte.contains("DTSTART;VALUE=DATE:20261218\r\nDTEND;VALUE=DATE:20261219\r\n"));
    EXPECT_TRUE(texte.contains("SUMMARY:Sortie du cycle\r\n"));
    EXPECT_TRUE(texte.contains("X-WR-CALNAME:Emploi du temps · 6e B\r\n"));
}

TEST(ExportIcs, LeFuseauDuCacheEstVerifie) {
    Ecole ecole;
    // The school viewed, as the workspace's chooser sets it; the answers kept in the workstation's cache.
    ecole.poste.ouvrir();
    ecole.client.ecole = "E1";
    cache::Cache& cache = ecole.poste.cache;
    auto e = ecole.ecran();
    choisir(essai::acces(*e)._choix_classe(), "c1");
    struct Cas {
        Json reponse;
        const char* attendu;
    };
    for (const Cas& c : {Cas{Json{{"fuseau", "Europe/Paris"}}, "Europe/Paris"},
                         Cas{Json{{"fuseau", "Etc/GMT+3"}}, "Etc/GMT+3"}, Cas{Json{{"fuseau", ""}}, "Africa/Bamako"},
                         Cas{Json{{"autre", 1}}, "Africa/Bamako"}, Cas{Json::array({"Europe/Paris"}), "Africa/Bamako"},
                         // Anything that could add a line or a parameter to the file is refused.
                         Cas{Json{{"fuseau", "Europe/Paris\r\nX-FAUX:1"}}, "Africa/Bamako"},
                         Cas{Json{{"fuseau", "Europe/Paris;VALUE=DATE"}}, "Africa/Bamako"},
                         Cas{Json{{"fuseau", "Europe/Paris:20261214"}}, "Africa/Bamako"},
                         Cas{Json{{"fuseau", "Europe/Zürich"}}, "Africa/Bamako"}}) {
        cache.poser(ecole.client.racine(), "/moi/agenda/", c.reponse, "E1");
        EXPECT_EQ(essai::acces(*e)._fuseau(), c.attendu) << c.reponse.dump();  // a read
        const QString texte = e->contenu_ics();
        EXPECT_TRUE(texte.contains(QStringLiteral("TZID:") + c.attendu + "\r\n")) << c.reponse.dump();
        EXPECT_FALSE(texte.contains("X-FAUX")) << c.reponse.dump();
    }
    // The zone's offset in December comes from the zone database.
    cache.poser(ecole.client.racine(), "/moi/agenda/", Json{{"fuseau", "Europe/Paris"}}, "E1");
    EXPECT_TRUE(e->contenu_ics().contains("TZOFFSETTO:+0100\r\n"));
    // Another school's answer is not this school's.
    ecole.client.ecole = "E2";
    EXPECT_EQ(essai::acces(*e)._fuseau(), "Africa/Bamako");
}

TEST(ExportIcs, LeDialogueEtLeFichierARemplacer) {
    Ecole ecole;
    auto e = ecole.ecran();
    choisir(essai::acces(*e)._choix_classe(), "c1");
    const QString dossier = ecole.banc.dossier.chemin();
    QString reponse, propose, filtre;
    int questions = 0;
    int accord = QDialog::Rejected;
    modale::Guichet g;
    g.fichier_a_enregistrer = [&](QWidget*, const QString& titre, const QString& chemin, const QString& f) {
        EXPECT_EQ(titre, "Exporter l'agenda");
        propose = chemin;
        filtre = f;
        return reponse;
    };
    g.executer = [&](QDialog&) {
        ++questions;
        return accord;
    };
    modale::GuichetTemporaire guichet(g);

    // Cancelled: nothing written, nothing said.
    e->exporter_ics();
    EXPECT_EQ(propose, QDir::homePath() + "/Documents/agenda-6e-A-2026-12-16.ics");
    EXPECT_EQ(filtre, "Agenda (*.ics)");
    EXPECT_TRUE(e->bandeau->texte().isEmpty());
    EXPECT_TRUE(QDir(dossier).entryList({"*.ics"}).isEmpty());

    // "x.txt" chosen while "x.ics" exists: the dialog never showed that file, so the person is
    // asked; refused, the old file stays as it was.
    ecrire(dossier + "/x.ics", "ancien");
    reponse = dossier + "/x.txt";
    e->exporter_ics();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(lire(dossier + "/x.ics"), "ancien");
    EXPECT_EQ(e->bandeau->texte(), export_::EXPORT_ANNULE);
    accord = QDialog::Accepted;
    e->exporter_ics();
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(lire(dossier + "/x.ics").startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(e->bandeau->texte().startsWith("Exporté : " + dossier + "/x.ics."));

    // "x.ics" chosen itself: the dialog already asked, no second question.
    accord = QDialog::Rejected;
    ecrire(dossier + "/x.ics", "ancien");
    reponse = dossier + "/x.ics";
    e->exporter_ics();
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(lire(dossier + "/x.ics").startsWith("BEGIN:VCALENDAR\r\n"));
}

TEST(ExportIcs, UnDossierOuRienNePeutSEcrire) {
    Ecole ecole;
    auto e = ecole.ecran();
    const QString dossier = ecole.banc.dossier.chemin();
    // A file stands where the folder should be: whoever runs the test cannot write there.
    ecrire(dossier + "/bloc", "x");
    e->exporter_ics(dossier + "/bloc/agenda.ics");
    EXPECT_TRUE(e->bandeau->texte().startsWith("Impossible d'écrire " + dossier + "/bloc/agenda.ics : "))
        << e->bandeau->texte().toStdString();
    EXPECT_GT(e->bandeau->texte().size(), QString("Impossible d'écrire " + dossier + "/bloc/agenda.ics : ").size());
    EXPECT_EQ(e->bandeau->ton, "erreur");
    EXPECT_FALSE(QFile::exists(dossier + "/bloc/agenda.ics"));
}
