// CTest label: saisie
// The manual journal entry window alone: what it shows at opening, the totals and the banner as
// lines are typed, the buttons and the label, the journals and accounts it offers, the body each
// button emits, a line filled from outside, the re-check at sending, and a refusal told back by
// the opener, which keeps the window open with everything typed. Typed and clicked as a person
// does.
#include "ui/etablissement/saisie_ecriture.h"

#include "soutien/acces/pages.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_page.h"
#include "soutien/selecteur_clavier.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <optional>

using saisie_ecriture::NouvelleEcriture;

namespace {

std::vector<Json> plan() {
    return {Json{{"id", "c571"}, {"numero", "571"}, {"intitule", "Caisse"}},
            Json{{"id", "c52"}, {"numero", "52"}, {"intitule", "Banques"}, {"imputable", true}},
            Json{{"id", "c4111"}, {"numero", "4111"}, {"intitule", "Élèves"}, {"imputable", true}},
            Json{{"id", "c521"}, {"numero", "521"}, {"intitule", "Banque fermée"}, {"imputable", false}},
            Json{{"id", "c90"}, {"numero", "90"}, {"intitule", "Titre"}},
            Json{{"id", "c706"}, {"numero", "706"}, {"intitule", "Scolarité"}}};
}

Json journal(const char* id, const char* code, Json actif = Json()) {
    Json j{{"id", id}, {"code", code}, {"intitule", std::string("Journal ") + code}};
    if (!actif.is_null() || std::string(code) == "NUL") j["is_active"] = actif;
    return j;
}

// A window that deletes itself once finished: held by a guard, deleted at the end otherwise. It
// stands alone, as a page built outside any workspace does, shown as the active window; its
// cells are typed into, its accounts taken in their choosers by the keyboard, its buttons clicked.
struct Fenetre {
    QPointer<NouvelleEcriture> p;
    std::vector<Json> emis;
    explicit Fenetre(std::vector<Json> journaux = {}) : p(new NouvelleEcriture(plan(), nullptr, journaux)) {
        QObject::connect(p.data(), &NouvelleEcriture::enregistre, [this](const Json& corps) { emis.push_back(corps); });
        soutien::fenetre_montree(p.data());
    }
    ~Fenetre() { delete p.data(); }
    NouvelleEcriture* operator->() const { return p.data(); }
    QString banniere() const { return p->bandeau->isHidden() ? QString() : p->bandeau->texte(); }
    void taper(int rang, int colonne, const char* texte) const {
        EXPECT_TRUE(soutien::saisir_la_cellule(p->tableau, rang, colonne, QString::fromUtf8(texte)));
    }
    selecteur::Selecteur* choix_du_compte(int rang) const {
        return qobject_cast<selecteur::Selecteur*>(p->tableau->cellWidget(rang, saisie_ecriture::COL_COMPTE));
    }
    // The account of that identifier taken in the line's chooser from the keyboard.
    void compte(int rang, const char* id) const {
        selecteur::Selecteur* s = choix_du_compte(rang);
        ASSERT_NE(s, nullptr);
        const int i = s->findData(QString::fromUtf8(id));
        ASSERT_GE(i, 0) << id;
        ASSERT_NO_FATAL_FAILURE(soutien::prendre(s, i, p.data()));
    }
    // A whole line typed: its account, then its debit or credit.
    void ligne(int rang, const char* id, const char* debit, const char* credit) const {
        compte(rang, id);
        if (*debit) taper(rang, saisie_ecriture::COL_DEBIT, debit);
        if (*credit) taper(rang, saisie_ecriture::COL_CREDIT, credit);
    }
    void libelle(const char* texte) const { soutien::taper(p->libelle, QString::fromUtf8(texte)); }
    void ajouter_une_ligne() const { soutien::cliquer(p->bouton_ligne); }
    QStringList comptes_offerts(int rang) const {
        auto* s = choix_du_compte(rang);
        QStringList r;
        for (int i = 0; s && i < s->count(); ++i) r << s->itemText(i);
        return r;
    }
    QString compte_choisi(int rang) const { return choix_du_compte(rang)->currentData().toString(); }
    bool boutons() const {
        EXPECT_EQ(p->bouton_brouillard->isEnabled(), p->bouton_enregistrer->isEnabled());
        return p->bouton_enregistrer->isEnabled();
    }
};

}  // namespace

TEST(Saisie, a_l_ouverture) {
    Fenetre f;
    EXPECT_EQ(f->tableau->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(f.compte_choisi(r), QString());
        EXPECT_TRUE(essai::acces(f.p.data())._texte(r, saisie_ecriture::COL_DEBIT).isEmpty());
    }
    EXPECT_TRUE(f.banniere().isEmpty());
    EXPECT_FALSE(f.boutons());
    EXPECT_EQ(f->totaux->text(), QStringLiteral("Débit 0 · Crédit 0 · équilibrée"));
    EXPECT_EQ(f->bouton_enregistrer->text(), QStringLiteral("Valider l'écriture"));
    EXPECT_EQ(f->bouton_brouillard->text(), QStringLiteral("Garder au brouillard"));
    f.ajouter_une_ligne();
    EXPECT_EQ(f->tableau->rowCount(), 3);
    EXPECT_TRUE(f.banniere().isEmpty());
}

TEST(Saisie, totaux_banniere_et_boutons_en_tapant) {
    Fenetre f;
    f.taper(0, saisie_ecriture::COL_DEBIT, "1 500");
    EXPECT_EQ(f.banniere(), QStringLiteral("Une écriture comporte au moins deux lignes."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_FALSE(f.boutons());
    EXPECT_EQ(f->totaux->text(), QStringLiteral("Débit 1 500 · Crédit 0 · écart 1 500"));

    f.ligne(0, "c571", "1 500", "");
    f.ligne(1, "c706", "", "1 500");
    EXPECT_TRUE(f->totaux->text().endsWith(QStringLiteral(" · équilibrée"))) << f->totaux->text().toStdString();
    EXPECT_TRUE(f.banniere().isEmpty());
    EXPECT_FALSE(f.boutons());
    f.libelle("   ");
    EXPECT_FALSE(f.boutons());
    f.libelle("Régularisation caisse");
    EXPECT_TRUE(f.boutons());

    // 1 500 against 1 000, either way round: a gap of 500, the buttons off again.
    for (const auto& [debit, credit] : {std::pair{"1 500", "1 000"}, std::pair{"1 000", "1 500"}}) {
        f.taper(0, saisie_ecriture::COL_DEBIT, debit);
        f.taper(1, saisie_ecriture::COL_CREDIT, credit);
        EXPECT_TRUE(f->totaux->text().endsWith(QStringLiteral(" · écart 500"))) << f->totaux->text().toStdString();
        EXPECT_FALSE(f.boutons());
        EXPECT_TRUE(f.banniere().startsWith(QStringLiteral("L'écriture n'est pas équilibrée")));
    }
    // A line with only a label is empty; a line with amounts and no account is named.
    f.taper(1, saisie_ecriture::COL_CREDIT, "1 000");
    f.ajouter_une_ligne();
    f.taper(2, saisie_ecriture::COL_LIBELLE, "rien");
    EXPECT_TRUE(f.boutons());
    f.taper(2, saisie_ecriture::COL_DEBIT, "5");
    EXPECT_EQ(f.banniere(), QStringLiteral("Ligne 3 : choisissez un compte."));
}

TEST(Saisie, journaux_et_comptes_offerts) {
    struct Cas {
        const char* nom;
        std::vector<Json> journaux;
        QStringList offerts;
    };
    const Cas cas[] = {
        {"OD d'abord", {journal("j1", "VT"), journal("j2", "OD")}, {"OD — Journal OD", "VT — Journal VT"}},
        {"le plus petit code", {journal("j1", "VT"), journal("j2", "AC")}, {"AC — Journal AC", "VT — Journal VT"}},
        {"fermé ôté",
         {journal("j1", "VT", false), journal("j2", "BQ", true), journal("j3", "NUL")},
         {"BQ — Journal BQ", "NUL — Journal NUL"}},
        {"aucun ouvert", {journal("j1", "VT", false)}, {}},
        {"aucun", {}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Fenetre f(c.journaux);
        QStringList offerts;
        for (int i = 0; i < f->journal->count(); ++i) offerts << f->journal->itemText(i);
        EXPECT_EQ(offerts, c.offerts);
        EXPECT_EQ(f->journal->isHidden(), c.offerts.isEmpty());
        if (!c.offerts.isEmpty()) {
            EXPECT_EQ(f->journal->currentIndex(), 0);
        }
        f.ligne(0, "c571", "10", "");
        f.ligne(1, "c706", "", "10");
        f.libelle("Essai");
        ASSERT_TRUE(f.boutons());
        soutien::cliquer(f->bouton_enregistrer);
        ASSERT_EQ(f.emis.size(), 1u);
        EXPECT_EQ(f.emis[0].contains("journal"), !c.offerts.isEmpty());
        if (!c.offerts.isEmpty()) {
            EXPECT_EQ(f.emis[0]["journal"], c.journaux[1]["id"]);  // the first offered, in each case
        }
    }
    // Accounts: those that take entries, by number as text, after "—" on every line.
    Fenetre f;
    const QStringList attendus = {"—", "4111 — Élèves", "52 — Banques", "571 — Caisse", "706 — Scolarité"};
    EXPECT_EQ(f.comptes_offerts(0), attendus);
    f.ajouter_une_ligne();
    EXPECT_EQ(f.comptes_offerts(2), attendus);
    // A line filled from outside (an entry taken up again) with an identifier no item carries is
    // left without account.
    f->poser_ligne(0, QStringLiteral("c521"), QString(), 1, Json());
    EXPECT_EQ(f.compte_choisi(0), QString());
}

TEST(Saisie, corps_emis_et_ligne_posee) {
    for (const bool valider : {false, true}) {
        SCOPED_TRACE(valider);
        Fenetre f(std::vector<Json>{journal("j1", "OD")});
        QPointer<NouvelleEcriture> garde = f.p;
        bool acceptee = false;
        QObject::connect(f.p.data(), &NouvelleEcriture::accepted, [&] { acceptee = true; });
        ASSERT_TRUE(soutien::dater(f->date, QDate(2026, 3, 9)));
        f.libelle("  Dotation  ");
        soutien::taper(f->reference, QStringLiteral(" F-12 "));
        // A line filled from outside (an entry taken up again), as the opener fills it.
        f->poser_ligne(0, QStringLiteral("c4111"), QStringLiteral("Ligne un"), 0, Json("2 000"));
        EXPECT_EQ(f.compte_choisi(0), QStringLiteral("c4111"));
        EXPECT_TRUE(essai::acces(f.p.data())._texte(0, saisie_ecriture::COL_DEBIT).isEmpty());
        EXPECT_EQ(essai::acces(f.p.data())._texte(0, saisie_ecriture::COL_CREDIT), QStringLiteral("2 000"));
        EXPECT_EQ(essai::acces(f.p.data())._texte(0, saisie_ecriture::COL_LIBELLE), QStringLiteral("Ligne un"));
        EXPECT_EQ(f->totaux->text(), QStringLiteral("Débit 0 · Crédit 2 000 · écart 2 000"));
        f.ligne(1, "c571", "2000,00", "");
        f.ajouter_une_ligne();  // an empty third line is left out of the body
        soutien::cliquer(valider ? f->bouton_enregistrer : f->bouton_brouillard);
        ASSERT_EQ(f.emis.size(), 1u);
        const Json& c = f.emis[0];
        EXPECT_EQ(c["valider"], valider);
        EXPECT_EQ(c["date"], "2026-03-09");
        EXPECT_EQ(c["libelle"], "Dotation");
        EXPECT_EQ(c["reference"], "F-12");
        EXPECT_EQ(c["journal"], "j1");
        ASSERT_EQ(c["lignes"].size(), 2u);
        EXPECT_EQ(c["lignes"][0],
                  (Json{{"compte", "c4111"}, {"libelle", "Ligne un"}, {"debit", "0"}, {"credit", "2000"}}));
        EXPECT_EQ(c["lignes"][1]["debit"], "2000.00");
        EXPECT_TRUE(acceptee);
        EXPECT_TRUE(garde.isNull() || garde->est_finie());
    }
}

TEST(Saisie, reverification_et_refus_de_l_etablissement) {
    Fenetre f;
    f.ligne(0, "c571", "1500", "");
    f.ligne(1, "c706", "", "1000");
    f.libelle("Essai");
    // The buttons are off: the check at sending itself, which no click reaches then.
    ASSERT_FALSE(f.boutons());
    f->valider();
    EXPECT_TRUE(f.emis.empty());
    EXPECT_TRUE(
        f.banniere().startsWith(QStringLiteral("L'écriture n'est pas équilibrée : 1 500 au débit contre 1 000")));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    f.taper(1, saisie_ecriture::COL_CREDIT, "1500");
    f.libelle(" ");
    ASSERT_FALSE(f.boutons());
    f->valider();
    EXPECT_TRUE(f.emis.empty());
    EXPECT_EQ(f.banniere(), QStringLiteral("Le libellé est requis."));

    // The opener refuses (the server's answer, which it tells back): the window stays, everything
    // typed, the reason in its banner.
    f.libelle("Essai");
    QObject::connect(f.p.data(), &NouvelleEcriture::enregistre,
                     [&f] { f->refuser(QStringLiteral("L'exercice 2025-2026 est clos.")); });
    ASSERT_TRUE(f.boutons());
    soutien::cliquer(f->bouton_enregistrer);
    EXPECT_EQ(f.emis.size(), 1u);
    ASSERT_FALSE(f.p.isNull());
    EXPECT_FALSE(f->est_finie());
    EXPECT_EQ(f.banniere(), QStringLiteral("L'établissement a répondu : L'exercice 2025-2026 est clos."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(f->libelle->text(), QStringLiteral("Essai"));
    EXPECT_EQ(f.compte_choisi(1), QStringLiteral("c706"));
    EXPECT_EQ(essai::acces(f.p.data())._texte(1, saisie_ecriture::COL_CREDIT), QStringLiteral("1500"));
    EXPECT_TRUE(f.boutons());
}
