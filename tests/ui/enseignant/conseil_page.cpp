// CTest label: conseil
// The council page on a mirror fixture: the choices by folded label, the lines in rank order,
// the state line, read-only rules, saving offline and online line by line, the typed words kept
// on a refused line, and the question before closing over unsaved lines.
#include "gestes_conseil.h"
#include "soutien/clavier_souris.h"
#include "soutien/poste_d_ecriture.h"
#include "ui/enseignant/conseil.h"
#include "ui/kit/modale.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using conseil::PageConseil;
using Poste = essai_enregistrement::PosteOuvert;
using essai_enregistrement::repondre;
using essai_enregistrement::Requete;

Json carte(const char* id, const char* eleve, const char* nom, Json rang, const char* classe = "c1",
           const char* periode = "t1") {
    return Json{{"id", id},
                {"eleve", eleve},
                {"eleve_nom", nom},
                {"rang", rang},
                {"moyenne", "12.5"},
                {"decision", "Admis"},
                {"appreciation", "Bon travail"},
                {"classe", classe},
                {"classe_nom", std::string(classe) == "c1" ? "6e A" : "10e B"},
                {"periode", periode},
                {"periode_nom", std::string(periode) == "t1" ? "Trimestre 1" : "Trimestre 2"},
                {"updated_at", "2026-01-02T00:00:00Z"}};
}

struct Conseil : ::testing::Test {
    Poste poste;
    ressource::EcranRessource* ecran = nullptr;
    Conseil() {
        poste.banc.poser(QStringLiteral("bulletins"),
                         {carte("b1", "e1", "Zoé Diarra", 10), carte("b2", "e2", "Awa Sow", "2"),
                          carte("b3", "e3", "Moussa Keïta", 9), carte("b4", "e4", "Éric Ba", nullptr),
                          carte("b5", "e5", "Ali Cissé", 1, "c2", "t2")});
        poste.banc.poser(QStringLiteral("periodes"),
                         {Json{{"id", "t1"}, {"verrouillee", false}}, Json{{"id", "t2"}, {"verrouillee", true}}});
        ecran = poste.ecran(QStringLiteral("bulletins"));
    }
    void SetUp() override { ASSERT_NE(ecran, nullptr); }
    // The council opened by the screen's button, on the class and term of the card `carte` clicked
    // first (none: from no row chosen); the page the workspace shows, null when none.
    PageConseil* ouvrir(const QString& carte = {}) {
        if (!carte.isEmpty()) {
            EXPECT_TRUE(essai_enregistrement::cliquer_la_ligne(*ecran, carte));
        }
        soutien::cliquer(ecran->bouton_conseil);
        PageConseil* ouverte = nullptr;
        for (PageConseil* c : poste.poste().findChildren<PageConseil*>())
            if (!c->est_finie() && c->isVisible()) ouverte = c;
        return ouverte;
    }
    // The page given up by Escape, back to the report cards.
    static void fermer(PageConseil* page) { soutien::touche(Qt::Key_Escape, Qt::NoModifier, page); }
    QTableWidget* t(PageConseil& p) { return p.tableau; }
    QComboBox* decision(PageConseil& p, int ligne) { return essai_conseil::decision(p, ligne); }
};

QStringList libelles(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

TEST_F(Conseil, les_choix_les_lignes_et_l_etat) {
    PageConseil* ouverte = ouvrir();
    ASSERT_NE(ouverte, nullptr);
    PageConseil& page = *ouverte;
    // Choices by folded label: "10e B" before "6e A"; the first of each is shown.
    EXPECT_EQ(libelles(page.choix_classe), (QStringList{"10e B", "6e A"}));
    EXPECT_EQ(libelles(page.choix_periode), (QStringList{"Trimestre 1", "Trimestre 2"}));
    EXPECT_EQ(page.classe(), QStringLiteral("c2"));
    // Opened on the class's own term, which holds its card; then a term without its cards.
    EXPECT_EQ(page.periode(), QStringLiteral("t2"));
    EXPECT_EQ(page.tableau->rowCount(), 1);
    essai_conseil::prendre_la_periode(page, QStringLiteral("t1"));
    EXPECT_EQ(page.periode(), QStringLiteral("t1"));
    // A class and a period that have cards, but not together.
    EXPECT_EQ(page.tableau->rowCount(), 0);
    EXPECT_EQ(page.etat->text(), QStringLiteral("Aucun bulletin arrêté pour cette classe et cette période sur ce "
                                                "poste. « Arrêter les bulletins » les calcule."));
    EXPECT_FALSE(page.bouton_enregistrer->isEnabled());

    fermer(&page);

    // Opened on a card's class and period (identifiers compared as text).
    PageConseil* ouverte_c1 = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(ouverte_c1, nullptr);
    PageConseil& sur_c1 = *ouverte_c1;
    ASSERT_EQ(sur_c1.tableau->rowCount(), 4);
    QStringList ordre;
    for (int i = 0; i < 4; ++i) ordre << soutien::texte_de_cellule(sur_c1.tableau, i, conseil::ELEVE);
    EXPECT_EQ(ordre, (QStringList{"Awa Sow", "Moussa Keïta", "Zoé Diarra", "Éric Ba"}));
    EXPECT_EQ(soutien::texte_de_cellule(sur_c1.tableau, 3, conseil::RANG), QStringLiteral("—"));
    EXPECT_EQ(soutien::texte_de_cellule(sur_c1.tableau, 0, conseil::MOYENNE), QStringLiteral("12,50"));
    EXPECT_EQ(soutien::cellule_lue(sur_c1.tableau, 0, conseil::PROPOSITION).infobulle,
              QStringLiteral("Appréciation proposée : Bon travail"));
    EXPECT_EQ(sur_c1.etat->text(), QStringLiteral("4 élèves · rien de modifié"));
    EXPECT_TRUE(sur_c1.bouton_enregistrer->isVisible() || !sur_c1.isVisible());
    EXPECT_TRUE(sur_c1.bouton_enregistrer->isEnabled());

    // The proposal greyed in an empty decision, while the value on screen stays empty.
    QComboBox* d = decision(sur_c1, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lineEdit()->placeholderText(), QStringLiteral("Admis"));
    EXPECT_EQ(sur_c1.valeurs(0).second, QString());
    EXPECT_EQ(libelles(d).size(), 6);  // "Admis" is a usual decision: listed once

    // A blank typed at the end changes nothing; two lines changed count two.
    essai_conseil::apprecier(sur_c1, 0, QStringLiteral(" "));
    EXPECT_EQ(sur_c1.etat->text(), QStringLiteral("4 élèves · rien de modifié"));
    essai_conseil::decider(sur_c1, 0, QStringLiteral("Redouble"));
    EXPECT_EQ(sur_c1.etat->text(), QStringLiteral("4 élèves · 1 ligne modifiée, à enregistrer"));
    essai_conseil::apprecier(sur_c1, 2, QStringLiteral("Des progrès"));
    essai_conseil::decider(sur_c1, 2, QStringLiteral("Exclu"));
    EXPECT_EQ(sur_c1.etat->text(), QStringLiteral("4 élèves · 2 lignes modifiées, à enregistrer"));

    // Given up, the lines changed dropped when asked.
    {
        modale::Guichet g;
        g.executer = [](QDialog&) { return int(QDialog::Accepted); };
        modale::GuichetTemporaire guichet(g);
        fermer(&sur_c1);
    }

    // A locked term: read-only with its sentence, button hidden.
    PageConseil* ouverte_t2 = ouvrir(QStringLiteral("b5"));
    ASSERT_NE(ouverte_t2, nullptr);
    PageConseil& verrouillee = *ouverte_t2;
    ASSERT_EQ(verrouillee.tableau->rowCount(), 1);
    EXPECT_TRUE(verrouillee.verrouillee);
    EXPECT_TRUE(verrouillee.bouton_enregistrer->isHidden());
    EXPECT_FALSE(decision(verrouillee, 0)->isEnabled());
    EXPECT_FALSE(verrouillee.tableau->item(0, conseil::APPRECIATION)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(verrouillee.etat->text(),
              QStringLiteral("1 élève · période verrouillée : les bulletins sont partis dans les familles et ne se "
                             "modifient plus. La direction déverrouille la période pour reprendre une erreur."));

    fermer(&verrouillee);

    // A person who may not write the report cards reads them.
    ecran->droits = QSet<QString>{QStringLiteral("scolarite")};
    PageConseil* ouverte_lecture = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(ouverte_lecture, nullptr);
    PageConseil& lecture = *ouverte_lecture;
    EXPECT_FALSE(lecture.peut_ecrire);
    EXPECT_EQ(lecture.etat->text(), QStringLiteral("4 élèves · lecture seule : le conseil s'écrit par la direction."));
}

TEST_F(Conseil, enregistrer_sans_reseau_puis_avec_un_refus) {
    PageConseil* ouverte = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(ouverte, nullptr);
    PageConseil& page = *ouverte;
    essai_conseil::apprecier(page, 0, QStringLiteral("Très bien"));
    essai_conseil::decider(page, 1, QStringLiteral("Redouble"));
    essai_conseil::decider(page, 2, QStringLiteral("Exclu"));

    // No network: three edits queued, one connection tried, the mirror shows what was kept.
    essai_conseil::enregistrer(page);
    EXPECT_EQ(poste.requetes.size(), 1u);
    const auto file = poste.file.file();
    ASSERT_EQ(file.size(), 3u);
    for (const auto& op : file) {
        EXPECT_TRUE(op.identifiant.startsWith(QStringLiteral("modif:")));
        EXPECT_EQ(op.methode, QStringLiteral("PATCH"));
        EXPECT_TRUE(op.corps.contains("si_inchange_depuis"));
    }
    EXPECT_EQ(page.bandeau->texte(), QStringLiteral("3 bulletins gardés sur ce poste, envoyés au retour du réseau."));
    const Json b3 = poste.banc.miroir->lire(QStringLiteral("bulletins"), QStringLiteral("b3")).value();
    EXPECT_EQ(b3.value("decision_conseil", ""), "Redouble");
    EXPECT_EQ(b3.value("decision_retenue", ""), "Redouble");
    EXPECT_EQ(b3.value("appreciation_retenue", ""), "Bon travail");
    EXPECT_EQ(page.etat->text(), QStringLiteral("4 élèves · rien de modifié"));
    EXPECT_FALSE(ecran->lot_hors_ligne);
    essai_conseil::enregistrer(page);
    EXPECT_EQ(page.bandeau->texte(), QStringLiteral("Rien de modifié."));

    // Corrected again: still three operations, the newer value winning.
    essai_conseil::decider(page, 1, QStringLiteral("Admis par rachat"));
    essai_conseil::enregistrer(page);
    ASSERT_EQ(poste.file.file().size(), 3u);
    bool trouve = false;
    for (const auto& op : poste.file.file())
        if (op.objet == QStringLiteral("b3")) {
            trouve = true;
            EXPECT_EQ(op.corps.value("decision_conseil", ""), "Admis par rachat");
        }
    EXPECT_TRUE(trouve);

    // Online, one line of three refused: two written, the refusal told with the pupil, and what
    // was typed on the refused line kept on screen, still counted.
    poste.file.vider();
    poste.reponse = [this](const Requete& r) {
        if (r.url.contains(QStringLiteral("/b4/")))
            return repondre(
                409, Json{{"detail", "La période est verrouillée."}, {"message", "La période est verrouillée."}});
        // The server answers the whole row as it now holds it.
        const QString id = r.url.contains(QStringLiteral("/b1/")) ? QStringLiteral("b1") : QStringLiteral("b2");
        Json ligne = poste.banc.miroir->lire(QStringLiteral("bulletins"), id).value();
        const Json envoye = Poste::corps_de(r);
        for (const auto& [cle, valeur] : envoye.items())
            if (cle != "si_inchange_depuis" && cle != "fait_le") ligne[cle] = valeur;
        return repondre(200, ligne);
    };
    fermer(&page);
    PageConseil* ouverte_en_ligne = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(ouverte_en_ligne, nullptr);
    PageConseil& enligne = *ouverte_en_ligne;
    essai_conseil::apprecier(enligne, 0, QStringLiteral("Parfait"));  // b2
    essai_conseil::apprecier(enligne, 2, QStringLiteral("Courage"));  // b1
    essai_conseil::apprecier(enligne, 3, QStringLiteral("Absent"));   // b4
    essai_conseil::enregistrer(enligne);
    EXPECT_EQ(enligne.bandeau->texte(),
              QStringLiteral(
                  "2 bulletins enregistrés · 1 refusé par l'établissement : Éric Ba : La période est verrouillée."));
    EXPECT_EQ(poste.file.nombre(), 0);
    EXPECT_EQ(soutien::texte_de_cellule(enligne.tableau, 3, conseil::APPRECIATION), QStringLiteral("Absent"));
    EXPECT_EQ(enligne.etat->text(), QStringLiteral("4 élèves · 1 ligne modifiée, à enregistrer"));
}

TEST_F(Conseil, fermer_avec_des_lignes_modifiees_demande) {
    int questions = 0;
    int reponse = QDialog::Rejected;
    modale::Guichet g;
    g.executer = [&](QDialog&) {
        ++questions;
        return reponse;
    };
    modale::GuichetTemporaire guichet(g);
    PageConseil* page = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(page, nullptr);
    QPointer<PageConseil> vivante(page);
    essai_conseil::apprecier(*page, 0, QStringLiteral("Très bien"));
    soutien::touche(Qt::Key_Escape, Qt::NoModifier, page);  // Escape gives the page up
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(page->est_finie());  // cancelled: everything stays
    reponse = QDialog::Accepted;
    soutien::touche(Qt::Key_Escape, Qt::NoModifier, page);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(vivante.isNull() || vivante->est_finie());
    EXPECT_EQ(poste.file.nombre(), 0);

    // Nothing changed: closes without a word.
    PageConseil* autre = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(autre, nullptr);
    QPointer<PageConseil> autre_vivante(autre);
    soutien::touche(Qt::Key_Escape, Qt::NoModifier, autre);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(autre_vivante.isNull() || autre_vivante->est_finie());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Conseil, changer_de_periode_enregistre_d_abord) {
    PageConseil* ouverte = ouvrir(QStringLiteral("b2"));
    ASSERT_NE(ouverte, nullptr);
    PageConseil& page = *ouverte;
    essai_conseil::decider(page, 0, QStringLiteral("Exclu"));
    essai_conseil::prendre_la_periode(page, QStringLiteral("t2"));
    EXPECT_EQ(poste.file.nombre(), 1);
    EXPECT_EQ(page.periode(), QStringLiteral("t2"));
    EXPECT_EQ(page.tableau->rowCount(), 0);
    // The report cards screen opens the council on its selected card; another screen does not.
    EXPECT_TRUE(ecran->ouvrir_le_conseil());
    ressource::EcranRessource* eleves = poste.ecran(QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    EXPECT_FALSE(eleves->ouvrir_le_conseil());
}

}  // namespace
