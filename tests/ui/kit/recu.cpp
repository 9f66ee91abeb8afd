// CTest label: documents
// The receipt drawn on the workstation: what it says read from the payment row and the mirror,
// one A5-landscape page QtPdf reads back, values printed as typed, and a file written whole in
// the account's user-only folder.
#include "ui/stockage/pdf_lu.h"

#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "soutien/soutien.h"
#include "ui/kit/document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace {

using essai_documents::lire_pdf;

class RecuLocal : public ::testing::Test {
protected:
    // Declaration order matters: the mirror's initialiser reads both the folder and the account,
    // and destruction runs backwards, so the folder outlives the mirror.
    soutien::DossierTemporaire dossier;
    const QString compte = QStringLiteral("127.0.0.1|caisse");
    miroir::Miroir miroir{dossier.chemin(), compte};
    void SetUp() override {
        // The currency is shared by the whole process and one test below changes it, so each test
        // starts again from the default, whose symbol is F CFA.
        monnaie::definir();
        essai_documents::poser_l_ecole(miroir);
    }
    // TearDown runs before the members are destroyed, so the mirror is closed while its folder
    // still exists.
    void TearDown() override { miroir.fermer(); }
    QString dossier_du_compte() const { return document::dossier_des_documents(dossier.chemin(), compte); }
};

}  // namespace

TEST_F(RecuLocal, un_paiement_hors_ligne_donne_une_page_a5_paysage_qui_dit_tout) {
    const QString chemin =
        document::recu_local(essai_documents::paiement_hors_ligne(), &miroir, dossier.chemin(), compte);
    EXPECT_EQ(QFileInfo(chemin).fileName(), QStringLiteral("Reçu-12-poste.pdf"));
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), QDir(dossier_du_compte()).absolutePath());
    // Octal modes: 0600 lets only the owner read and write the file. 0700 is expected of the
    // account's folder and of its parent "documents", so neither can be listed by another user.
    EXPECT_EQ(soutien::mode(chemin), 0600);
    EXPECT_EQ(soutien::mode(dossier_du_compte()), 0700);
    EXPECT_EQ(soutien::mode(QDir(dossier.chemin()).filePath(QStringLiteral("documents"))), 0700);

    const auto lu = lire_pdf(chemin);
    ASSERT_TRUE(lu.lisible);
    EXPECT_EQ(lu.pages, 1);
    // A5 landscape: 210 × 148 mm.
    EXPECT_NEAR(lu.taille.width(), 595.3, 1.0);
    // Sizes are in points, 72 to the inch: 210 / 25.4 × 72 = 595.3 and 148 / 25.4 × 72 = 419.5,
    // with one point allowed for rounding.
    EXPECT_NEAR(lu.taille.height(), 419.5, 1.0);
    const QString t = lu.tout();
    for (const char* attendu :
         {"Collège Les Palmiers", "Rue 12 · Abidjan · 0102030405", "Reçu de paiement", "N° 12",
          "Année scolaire 2025-2026", "Awa Traoré · 6e A", "E17", "6e A", "Espèces", "Frais d'inscription",
          "125 000 F CFA", "Total versé", "Arrêté à la somme de cent vingt-cinq mille francs CFA.", "Le caissier",
          "Le tuteur", "Émis sur ce poste, hors ligne : il part à l'établissement au retour du réseau."})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // These two headings depend on the row: the next test gets them by setting the status and the
    // observation.
    EXPECT_FALSE(t.contains(QStringLiteral("VERSEMENT ANNULÉ")));
    EXPECT_FALSE(t.contains(QStringLiteral("OBSERVATION")));
}

TEST_F(RecuLocal, annule_observation_telle_quelle_et_ce_que_le_miroir_ne_tient_pas) {
    Json ligne = essai_documents::paiement_hors_ligne();
    // This key marks a payment entered offline; without it the line "Émis sur ce poste" must go,
    // as checked below.
    ligne.erase("_local");
    ligne["statut"] = "rembourse";
    // Markup characters on purpose: the receipt goes through HTML, so an unescaped observation
    // would lose its "<b>" instead of being printed as typed.
    ligne["observation"] = "<b> & co";
    ligne["type_paiement"] = "scolarite";
    // The month is text here and a number in the row further down; "3" must still give "Mars".
    ligne["mois"] = "3";
    ligne["annee"] = 2026;
    ligne["mode_paiement"] = "wave";
    ligne["reference"] = "TX-9";
    const auto lu = lire_pdf(document::recu_local(ligne, &miroir, dossier.chemin(), compte));
    ASSERT_EQ(lu.pages, 1);
    const QString t = lu.tout();
    for (const char* attendu :
         {"VERSEMENT ANNULÉ", "OBSERVATION", "<b> & co", "Scolarité Mars 2026", "Wave · TX-9", "125 000 F CFA"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Émis sur ce poste")));

    // The contents, key by key, where the mirror holds nothing linked.
    const Json seul{{"montant", "12.5"}, {"mode_paiement", "inconnu"}, {"mois", 13}, {"annee", 2026}};
    // An amount of "12.5" gives a dash in figures and "zéro" in words, an unknown payment mode is
    // shown as it stands, and month 13 has no name.
    const document::ContenuRecu c = document::contenu_du_recu(seul, &miroir);
    EXPECT_EQ(c.eleve, QStringLiteral("—"));
    EXPECT_EQ(c.matricule, QString());
    EXPECT_EQ(c.annee, QString());
    // Without a month name the blank inside stays; only the ends are trimmed.
    EXPECT_EQ(c.objet, QStringLiteral("Scolarité  2026"));
    EXPECT_EQ(c.mode, QStringLiteral("inconnu"));
    EXPECT_EQ(c.montant, QStringLiteral("—"));
    EXPECT_EQ(c.lettres, QStringLiteral("zéro"));
    const QString html = document::html_du_recu(c);
    // An empty registration number is drawn as a dash, while an empty school year leaves its label
    // with nothing after it.
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"font-size:7pt; color:#555555;\">MATRICULE</span><br/>—")));
    EXPECT_TRUE(html.contains(QStringLiteral("Année scolaire </span>")));
    // Neither number nor identifier.
    EXPECT_EQ(QFileInfo(document::recu_local(seul, nullptr, dossier.chemin(), compte)).fileName(),
              QStringLiteral("Reçu-poste.pdf"));
    // An instance of another currency: its symbol in figures, the words still in francs CFA.
    monnaie::definir(QStringLiteral("GNF"));
    const auto gnf =
        lire_pdf(document::recu_local(essai_documents::paiement_hors_ligne(), &miroir, dossier.chemin(), compte));
    EXPECT_TRUE(gnf.tout().contains(QStringLiteral("125 000 GNF")));
    EXPECT_TRUE(gnf.tout().contains(QStringLiteral("cent vingt-cinq mille francs CFA.")));
    // Puts the default currency back for whatever runs next in this process.
    monnaie::definir();
}

TEST_F(RecuLocal, un_second_dessin_sur_une_ecriture_qui_echoue_laisse_le_premier_entier) {
    const QString chemin =
        document::recu_local(essai_documents::paiement_hors_ligne(), &miroir, dossier.chemin(), compte);
    // The second drawing carries the same number 12, hence the same file name: it would replace
    // this file, whose bytes are kept for comparison.
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray premier = f.readAll();
    f.close();
    ASSERT_TRUE(premier.startsWith("%PDF-"));

    // A file-size limit makes the write fail the way a full disk does.
    struct rlimit avant {};
    ::getrlimit(RLIMIT_FSIZE, &avant);
    // By default SIGXFSZ kills the process; once ignored, the write past the limit returns an
    // error that the code under test can report.
    auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit petit = avant;
    // Only the soft limit is lowered, to 64 bytes, well under the size of a PDF. The hard limit
    // stays, so an ordinary user can raise the soft one again.
    petit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &petit), 0);
    Json autre = essai_documents::paiement_hors_ligne();
    autre["montant"] = 99000;
    // The outcome is only recorded here and checked once the limit is lifted, since test output
    // sent to a file would meet the same limit.
    bool echoue = false;
    try {
        document::recu_local(autre, &miroir, dossier.chemin(), compte);
    } catch (const Erreur& e) {
        echoue = !e.message().isEmpty();
    }
    ::setrlimit(RLIMIT_FSIZE, &avant);
    std::signal(SIGXFSZ, ancien_signal);
    EXPECT_TRUE(echoue) << "the failed write was not said";

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the first receipt: the failed drawing neither truncated it nor changed its
    // amount to 99000.
    EXPECT_EQ(f.readAll(), premier);
    f.close();
    EXPECT_EQ(lire_pdf(chemin).pages, 1);
    // The folder lists the first receipt alone, with no partial file beside it.
    EXPECT_EQ(QDir(dossier_du_compte()).entryList(QDir::Files), QStringList{QStringLiteral("Reçu-12-poste.pdf")});
}
