// CTest label: bureau_usage_suite
// No raw value on the office's screens: the lists write a choice by its label (« Mode » of
// « Formules de moyenne », « Sens » of « Transactions Wave »), the ledger's movements their days as
// dd/MM/yyyy, the profile the instance's functions in words, a class record its room once and its
// avatar as the class reads (« 10A » for « 10e année A »), a new row's form its title from the
// list's singular (« Nouvel encaissement »), the projection its amounts whole inside its wrapped
// sentence, and a payslip's document its amounts in French figures.
#include "ui/ressource/caisse_commun.h"

#include "catalogue/ressources.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/etablissement/rentabilite.h"
#include "ui/etablissement/simulateur.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/kit/nombre.h"
#include "ui/profil/profil.h"
#include "ui/ressource/ressource.h"

#include <QPdfDocument>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// Opens a list by its code "r:" + name and waits for its rows. Null covers three failures: the
// code does not open, the current screen is not a resource screen, or no row arrives in time. A
// non-null result therefore has at least one row, which the callers rely on when they click or
// loop.
ressource::EcranRessource* liste(espace::Espace& e, const QString& nom) {
    if (!ouvrir_le_code(e, QStringLiteral("r:") + nom)) return nullptr;
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (!ecran || !attendre([&] { return ecran->tableau->rowCount() > 0; })) return nullptr;
    return ecran;
}

// Looks the title up in the second half of each column pair and gives its index, or -1 when no
// column bears it. The index is then used on the table, so the table's columns must keep the order
// of colonnes().
int colonne(ressource::EcranRessource* ecran, const QString& titre) {
    const ressources::Paires& cols = ecran->colonnes();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].second == titre) return c;
    return -1;
}

}  // namespace

TEST(BureauResteBValeurs, LesListesEcriventUnChoixParSonLibelle) {
    struct Cas {
        const char* liste;
        const char* colonne;
        QStringList codes;
        QStringList libelles;
    };
    const Cas cas[] = {
        {"formules-moyenne",
         "Mode",
         {QStringLiteral("plat"), QStringLiteral("blocs")},
         {QStringLiteral("Toutes les notes pèsent pareil"), QStringLiteral("Contrôle continu et épreuve, pondérés")}},
        {"transactions-wave",
         "Sens",
         {QStringLiteral("entrant"), QStringLiteral("sortant")},
         {QStringLiteral("Entrée"), QStringLiteral("Sortie")}},
    };
    Poste poste;
    espace::Espace& e = *poste.e;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        ressource::EcranRessource* ecran = liste(e, QString::fromUtf8(c.liste));
        ASSERT_NE(ecran, nullptr);
        const int k = colonne(ecran, QString::fromUtf8(c.colonne));
        ASSERT_GE(k, 0);
        QSet<QString> vus;
        // Both checks run on each row. A raw "plat" fails the two of them; an empty cell or an
        // unforeseen text passes the first and is caught by the second.
        for (int l = 0; l < ecran->tableau->rowCount(); ++l) {
            const QString t = soutien::texte_de_cellule(ecran->tableau, l, k);
            EXPECT_FALSE(c.codes.contains(t)) << t.toStdString();
            EXPECT_TRUE(c.libelles.contains(t)) << t.toStdString();
            vus.insert(t);
        }
        // Shows that the loop has compared something, since with no row it would pass without a
        // single check.
        EXPECT_FALSE(vus.isEmpty());
    }
}

TEST(BureauResteBValeurs, LeGrandLivreDitSesJoursCommeAilleurs) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Grand livre")));
    auto* livre = qobject_cast<ui::grand_livre::EcranGrandLivre*>(e.ecran_courant());
    ASSERT_NE(livre, nullptr);
    ASSERT_TRUE(attendre([&] { return livre->tableau->rowCount() > 0; }));
    int caisse = -1;
    // The search stops at the first row whose first column is exactly "571". That row is clicked
    // below, and its movements then fill the second table.
    for (int l = 0; l < livre->tableau->rowCount() && caisse < 0; ++l)
        if (soutien::texte_de_cellule(livre->tableau, l, 0) == QLatin1String("571")) caisse = l;
    ASSERT_GE(caisse, 0);
    cliquer_la_ligne(livre->tableau, caisse);
    ASSERT_TRUE(attendre([&] { return livre->tableau_fil->rowCount() > 0; }));
    // Anchored at both ends: "12/03/2026" passes, while "2026-03-12" or a day followed by a time
    // does not.
    static const QRegularExpression jour(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    for (int l = 0; l < livre->tableau_fil->rowCount(); ++l) {
        const QString t = soutien::texte_de_cellule(livre->tableau_fil, l, 0);
        EXPECT_TRUE(jour.match(t).hasMatch()) << t.toStdString();
    }
}

TEST(BureauResteBValeurs, LeProfilDitLesFonctionsEnMots) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("profil")));
    auto* profil = qobject_cast<ui::profil::EcranProfil*>(e.ecran_courant());
    ASSERT_NE(profil, nullptr);
    const QString ligne = profil->ligne_fonctions->text();
    // A hard stop, because the cut at 12 characters below counts on this exact prefix: "Fonctions"
    // is 9 characters and " : " makes 12.
    ASSERT_TRUE(ligne.startsWith(QStringLiteral("Fonctions : "))) << ligne.toStdString();
    // An underscore betrays a raw code such as emploi_du_temps. Codes without one, such as
    // "direction", slip through here and need the table below.
    EXPECT_FALSE(ligne.contains(QLatin1Char('_'))) << ligne.toStdString();
    // The functions the demo instance declares, each in words.
    struct Cas {
        const char* code;
        const char* mots;
    };
    const Cas cas[] = {{"emploi_du_temps", "emploi du temps"},
                       {"instantane", "premier téléchargement d'un seul tenant"},
                       {"paiements_classe", "paiements par classe"},
                       {"direction", "tableau de bord de la direction"},
                       {"revocation_jwt", "révocation des sessions"}};
    // The line is split so that whole entries are compared. "tableau de bord de la direction"
    // contains the word "direction", and a plain text search would take it for the raw code.
    const QStringList lus = ligne.mid(12).split(QStringLiteral(", "));
    for (const Cas& c : cas) {
        EXPECT_TRUE(lus.contains(QString::fromUtf8(c.mots))) << c.code << " | " << ligne.toStdString();
        EXPECT_FALSE(lus.contains(QString::fromUtf8(c.code))) << c.code;
    }
}

TEST(BureauResteBValeurs, LaFicheDUneClasseDitSaSalleUneFoisEtSesInitialesCommeElleSeLit) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* ecran = liste(e, QStringLiteral("classes"));
    ASSERT_NE(ecran, nullptr);
    int rang = -1;
    QString nom, salle;
    // Captures the number and the letter apart: "10e année A" gives "10" and "A", from which the
    // expected avatar "10A" is built.
    static const QRegularExpression classe_numerotee(QStringLiteral("^(\\d+)e année ([A-Z])$"));
    // The condition on `rang` ends the loop before `nom` and `salle` are overwritten, so after it
    // they still hold the values of the class found.
    for (std::size_t l = 0; l < ecran->lignes.size() && rang < 0; ++l) {
        nom = texte_de(ecran->lignes[l], "nom");
        salle = texte_de(ecran->lignes[l], "salle");
        // The room must itself begin with "Salle ", otherwise a prefix added a second time would
        // not show up as "Salle Salle".
        if (classe_numerotee.match(nom).hasMatch() && salle.startsWith(QStringLiteral("Salle "))) rang = int(l);
    }
    ASSERT_GE(rang, 0);
    const auto m = classe_numerotee.match(nom);
    // The index found in `lignes` is used as a table row, which holds as long as both keep the
    // same order.
    cliquer_la_ligne(ecran->tableau, rang);
    QPushButton* ouvrir = bouton(e, QStringLiteral("Ouvrir la fiche"), 5000);
    ASSERT_NE(ouvrir, nullptr);
    cliquer(ouvrir);
    fiche_classe::FicheClasse* fiche = nullptr;
    // Takes a record that is visible and not finished, then also waits for its subtitle, since the
    // checks below read that text.
    ASSERT_TRUE(attendre([&] {
        for (auto* f : e.findChildren<fiche_classe::FicheClasse*>())
            if (f->isVisible() && !f->est_finie()) fiche = f;
        return fiche != nullptr && !fiche->sous_nom->text().isEmpty();
    }));
    const QString sous_titre = fiche->sous_nom->text();
    EXPECT_TRUE(sous_titre.contains(salle)) << sous_titre.toStdString();
    EXPECT_FALSE(sous_titre.contains(QStringLiteral("Salle Salle"))) << sous_titre.toStdString();
    EXPECT_EQ(fiche->photo->text(), m.captured(1) + m.captured(2)) << nom.toStdString();
    cliquer(fiche->bouton_fermer);
}

TEST(BureauResteBValeurs, UnNouveauFormulaireSeTitreDuSingulierDeSaListe) {
    struct Cas {
        const char* liste;
        const char* titre;
    };
    // The cases vary gender and first letter: "Nouvel" before a vowel, "Nouveau" before a
    // consonant, "Nouvelle" for a feminine. "parents" gives "famille", so the title cannot be made
    // from the list's code.
    const Cas cas[] = {{"encaissements", "Nouvel encaissement"},
                       {"parents", "Nouvelle famille"},
                       {"salles", "Nouvelle salle"},
                       {"eleves", "Nouvel élève"},
                       {"niveaux", "Nouveau niveau"}};
    Poste poste;
    espace::Espace& e = *poste.e;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        ressource::EcranRessource* ecran = liste(e, QString::fromUtf8(c.liste));
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(ecran->bouton_nouveau->isVisible() && ecran->bouton_nouveau->isEnabled());
        cliquer(ecran->bouton_nouveau);
        FormulaireRessource* f = nullptr;
        // The lambda stores the form it finds in `f`, so the pointer is usable only after this
        // wait has succeeded.
        ASSERT_TRUE(attendre([&] { return (f = formulaire_montre(e)) != nullptr; }, 10000));
        EXPECT_EQ(f->titre->text(), QString::fromUtf8(c.titre));
        // The form may be destroyed once cancelled. QPointer then turns null, where reading `f`
        // itself would touch freed memory; the wait accepts either a destroyed form or a finished
        // one.
        QPointer<FormulaireRessource> garde(f);
        // Each form is closed before the next list is opened, so the next search cannot pick up
        // the previous form.
        cliquer(f->bouton_annuler);
        ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }, 5000));
    }
}

TEST(BureauResteBValeurs, LaProjectionGardeSesMontantsEntiersDansSaPhrase) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("rentabilite")));
    auto* ecran = qobject_cast<ui::etablissement::EcranRentabilite*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(
        attendre([&] { return ecran->simulateur->isVisible() && !ecran->simulateur->hypotheses->text().isEmpty(); }));
    ui::etablissement::Simulateur* s = ecran->simulateur;
    // The field is clicked first so that it is ready for the keys typed next.
    cliquer(s->objectif);
    QTest::keyClicks(s->objectif, QStringLiteral("5000000"));
    ASSERT_TRUE(attendre([&] { return s->reponse->text().contains(QStringLiteral("5")); }, 5000));
    // Between two digits, or between a figure and its currency, no space a line may break at.
    static const QRegularExpression coupable(QStringLiteral("\\d [\\dF]"));
    for (const QString& phrase : {s->hypotheses->text(), s->reponse->text()}) {
        // The pattern holds an ordinary space, so "5 000" written with one fails, while the same
        // amount grouped with U+202F passes.
        EXPECT_FALSE(coupable.match(phrase).hasMatch()) << phrase.toStdString();
        // Requires at least one no-break space; a phrase without any amount would otherwise
        // satisfy the check above for want of anything to find.
        EXPECT_TRUE(phrase.contains(QChar(0x202F)) || phrase.contains(QChar(0x00A0))) << phrase.toStdString();
    }
    // Each amount of the answer is one unbreakable run: its groups and its currency together.
    const QString texte = s->reponse->text();
    // One to three digits, then groups of three each led by U+202F, then U+00A0 and F. Five
    // million matches as "5" plus two groups of "000"; an amount under a thousand matches with no
    // group.
    static const QRegularExpression montant(QStringLiteral("-?\\d{1,3}(?:\\x{202F}\\d{3})*\\x{00A0}F"));
    auto it = montant.globalMatch(texte);
    int vus = 0;
    while (it.hasNext()) {
        it.next();
        ++vus;
    }
    // The count is of whole amounts, so one broken by another kind of space is not recognised in
    // full.
    EXPECT_GE(vus, 2) << texte.toStdString();
}

TEST(BureauResteBValeurs, LaFicheDePaieEcritSesMontantsEnChiffresFrancais) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* ecran = liste(e, QStringLiteral("fiches-paie"));
    ASSERT_NE(ecran, nullptr);
    // Row 0 is sure to exist, since liste() returns a screen only once its table has rows.
    cliquer_la_ligne(ecran->tableau, 0);
    ASSERT_NE(ecran->bouton_pdf, nullptr);
    // The button is waited for after the row is chosen, as it may not be enabled at once.
    ASSERT_TRUE(attendre([&] { return ecran->bouton_pdf->isEnabled(); }, 5000));
    cliquer(ecran->bouton_pdf);
    QWidget* apercu = nullptr;
    // The preview is found by its object name among the children of the workspace, and `apercu` is
    // set inside the wait.
    ASSERT_TRUE(attendre([&] { return (apercu = e.findChild<QWidget*>(QStringLiteral("ApercuPdf"))) != nullptr; }));
    QPdfDocument* document = apercu->findChild<QPdfDocument*>();
    ASSERT_NE(document, nullptr);
    // The text can be read only once the document is loaded, hence the wait for Ready before
    // getAllText().
    ASSERT_TRUE(attendre([&] { return document->status() == QPdfDocument::Status::Ready; }, 10000));
    // Pages are numbered from 0, so this reads the first page alone.
    const QString texte = document->getAllText(0).text();
    // « Brut : 225 000 », never « Brut : 225000 »: four digits in a row are a raw amount.
    static const QRegularExpression brut(QStringLiteral("Brut : ([^\\n]*)"));
    auto it = brut.globalMatch(texte);
    int vus = 0;
    while (it.hasNext()) {
        const QString montant = it.next().captured(1);
        // Looks for four digits in a row in the rest of the line. In "225 000" the longest run is
        // three, whichever space parts the groups; "225000" has six and fails, as would an
        // ungrouped "1500".
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d{4}")).match(montant).hasMatch()) << montant.toStdString();
        ++vus;
    }
    // At least one gross amount must have been read, or the loop would have checked nothing and
    // still passed.
    EXPECT_GE(vus, 1) << texte.toStdString();
    apercu->close();
}
