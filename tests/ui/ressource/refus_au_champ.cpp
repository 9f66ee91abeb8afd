// CTest label: ce_qui_est_arrete
// What makes no sense, and any write to a closed year, refused at the workstation's forms as a
// person fills them against the demo instance: a pass mark above its scale in « Seuils de
// passage », a second active term and a term stretched over the next one in the terms' form, each
// with the server's own sentence under its field and in the form's banner; a class of the demo's
// closed year changed from its form, refused with the year's sentence. Each time the form stays
// open and nothing is written. The sentences expected are those the API gives for the same body.
#include "poste_des_plaintes.h"

#include "socle/valeurs.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/gestes_page.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using essai_enregistrement::modifier;
using essai_enregistrement::nouveau;
using essai_plaintes::Poste;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }

const QStringList TIREES = {QStringLiteral("ecoles"),          QStringLiteral("annees-scolaires"),
                            QStringLiteral("classes"),         QStringLiteral("niveaux"),
                            QStringLiteral("cycles"),          QStringLiteral("formules-moyenne"),
                            QStringLiteral("seuils-passage"),  QStringLiteral("periodes"),
                            QStringLiteral("matieres-niveau"), QStringLiteral("filieres")};

// The form filled as a person fills it: a list's entry taken from the keyboard, a text or number
// typed, a date stepped with the arrows, a box ticked by a click; then « Enregistrer » clicked.
bool remplir(formulaire::FormulaireRessource* f, const Json& valeurs) {
    if (!f) return false;
    Json reste = Json::object();
    for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
        QWidget* w = f->widget(QString::fromStdString(it.key()));
        if (auto* date = qobject_cast<QDateEdit*>(w)) {
            if (!soutien::dater(date,
                                QDate::fromString(QString::fromStdString(it.value().get<std::string>()), Qt::ISODate)))
                return false;
        } else if (auto* boite = qobject_cast<QCheckBox*>(w)) {
            // A click on its box, at the left of the field.
            if (boite->isChecked() != it.value().get<bool>())
                soutien::cliquer(boite, QPoint(std::min(8, boite->width() / 2), boite->height() / 2));
            if (boite->isChecked() != it.value().get<bool>()) return false;
        } else {
            reste[it.key()] = it.value();
        }
    }
    return soutien::remplir_et_enregistrer(f, reste);
}

struct Cas {
    const char* nom;
    QString ressource;
    QString id;                     // the row changed; empty: a new one
    Json saisi;                     // what is typed, chosen or ticked in the form (the API's body too)
    QString champ;                  // the field the sentence stands under; empty: the banner alone
    Json en_plus = Json::object();  // what the form adds of itself (the school viewed)
    QString parent, parent_id;      // a child list: the parent list and the row whose child it is
};

// The list of the case, opened as a person opens it: from the workspace, or for a child list
// from its parent row's button; its rows loaded. Null when a step failed.
ressource::EcranRessource* ouvrir(Poste& p, const Cas& c) {
    if (c.parent.isEmpty()) return p.ecran(c.ressource);
    ressource::EcranRessource* parent = p.ecran(c.parent);
    if (!parent || !soutien::attendre([&] { return soutien::rang_de_la_ligne(*parent, c.parent_id) >= 0; }, 10000) ||
        !essai_enregistrement::cliquer_la_ligne(*parent, c.parent_id))
        return nullptr;
    QPushButton* bouton = nullptr;
    for (const auto& [nom, b] : parent->boutons_enfants)
        if (nom == c.ressource) bouton = b;
    if (!bouton || !bouton->isVisible()) return nullptr;
    soutien::cliquer(bouton);
    ressource::PageDesEnfants* page = nullptr;
    soutien::attendre(
        [&] {
            for (auto* pa : p.espace->e->findChildren<ressource::PageDesEnfants*>())
                if (pa->isVisible() && pa->enfant.nom == c.ressource) page = pa;
            return page && page->ecran && !page->ecran->en_chargement();
        },
        10000);
    if (!page) return nullptr;
    page->ecran->file = p.file.get();
    return page->ecran;
}

}  // namespace

TEST(RefusAuChamp, l_absurde_et_l_annee_close_refuses_au_formulaire) {
    Poste p(TIREES, QSize(1366, 768));
    // The demo's rows the cases name.
    Json ouverte, close;
    for (const Json& a : p.lignes(QStringLiteral("annees-scolaires"))) {
        if (valeurs::champ(a, "cloturee") == true && close.is_null()) close = a;
        if (valeurs::champ(a, "est_active") == true && t(a, "ecole") == p.client->ecole && ouverte.is_null())
            ouverte = a;
    }
    if (ouverte.is_null())
        for (const Json& a : p.lignes(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == true && ouverte.is_null()) ouverte = a;
    ASSERT_TRUE(ouverte.is_object() && close.is_object());
    std::vector<Json> termes;
    for (const Json& pe : p.lignes(QStringLiteral("periodes")))
        if (t(pe, "annee_scolaire") == t(ouverte, "id")) termes.push_back(pe);
    std::sort(termes.begin(), termes.end(), [](const Json& a, const Json& b) {
        return valeurs::entier_ou(valeurs::champ(a, "ordre"), 0) < valeurs::entier_ou(valeurs::champ(b, "ordre"), 0);
    });
    ASSERT_GE(termes.size(), 2u);
    const Json* inactive = nullptr;
    for (const Json& pe : termes)
        if (valeurs::champ(pe, "est_active") != true && !inactive) inactive = &pe;
    ASSERT_TRUE(inactive);
    Json cycle, classe_close;
    for (const Json& c : p.lignes(QStringLiteral("cycles")))
        if (cycle.is_null()) cycle = c;
    for (const Json& c : p.lignes(QStringLiteral("classes")))
        if (t(c, "annee_scolaire") == t(close, "id") && classe_close.is_null()) classe_close = c;
    ASSERT_TRUE(cycle.is_object() && classe_close.is_object());
    const double sur = valeurs::reel(valeurs::champ(cycle, "bareme_defaut")).value_or(20.0);

    const std::vector<Cas> cas = {
        {"un seuil au-dessus de son barème", QStringLiteral("seuils-passage"), QString(),
         Json{{"cycle", t(cycle, "id").toStdString()},
              {"moyenne_min", QString::number(sur + 5).toStdString()},
              {"note_sur", QString::number(sur).toStdString()}},
         QStringLiteral("moyenne_min"), Json{{"ecole", t(ouverte, "ecole").toStdString()}}, QStringLiteral("cycles"),
         t(cycle, "id")},
        {"une seconde période active", QStringLiteral("periodes"), t(*inactive, "id"), Json{{"est_active", true}},
         QStringLiteral("est_active"), Json::object(), QStringLiteral("annees-scolaires"), t(ouverte, "id")},
        {"une période étirée sur la suivante", QStringLiteral("periodes"), t(termes[0], "id"),
         Json{{"date_fin", QDate::fromString(t(termes[1], "date_debut"), Qt::ISODate)
                               .addDays(10)
                               .toString(Qt::ISODate)
                               .toStdString()}},
         QStringLiteral("date_debut"), Json::object(), QStringLiteral("annees-scolaires"), t(ouverte, "id")},
        {"le tarif d'une classe de l'année close", QStringLiteral("classes"), t(classe_close, "id"),
         Json{{"tarif_mensuel", "1"}}, QString(), Json::object(), QString(), QString()},
    };
    // The open year's school viewed, taken in the workspace's chooser.
    ASSERT_NE(p.espace->e->selecteur, nullptr);
    ASSERT_TRUE(soutien::prendre_la_donnee(p.espace->e->selecteur, t(ouverte, "ecole")));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The server's own words for that body.
        const QString chemin =
            QStringLiteral("/ressources/") + c.ressource + QLatin1Char('/') + (c.id.isEmpty() ? QString() : c.id + "/");
        const std::vector<Json> avant = p.lignes(c.ressource);
        Json corps = c.saisi;
        corps.update(c.en_plus);
        const auto direct = p.instance.appeler(c.id.isEmpty() ? QStringLiteral("POST") : QStringLiteral("PATCH"),
                                               chemin, corps, p.instance.jeton());
        ASSERT_TRUE(direct.statut == 400 || direct.statut == 409) << direct.corps.toStdString();
        QString phrase;
        if (!c.champ.isEmpty()) {
            const Json& phrases = valeurs::champ(valeurs::champ(direct.json, "champs"), c.champ.toStdString().c_str());
            ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << direct.corps.toStdString();
            phrase = valeurs::texte(phrases.front());
        } else {
            phrase = t(direct.json, "detail");
            ASSERT_TRUE(phrase.startsWith(QStringLiteral("L'année scolaire ") + t(close, "libelle")))
                << direct.corps.toStdString();
        }

        // The same through the form, the row's year viewed (taken in the workspace's chooser).
        const QString an = c.champ.isEmpty() ? t(close, "libelle") : t(ouverte, "libelle");
        selecteur::Selecteur* annees = p.espace->e->selecteur_annee;
        ASSERT_NE(annees, nullptr);
        int rang = -1;
        for (int i = 0; i < annees->count(); ++i)
            if (annees->itemText(i).startsWith(an) && rang < 0) rang = i;
        ASSERT_GE(rang, 0) << an.toStdString();
        if (annees->currentIndex() != rang) {
            ASSERT_TRUE(soutien::prendre_au_rang(annees, rang));
        }
        ressource::EcranRessource* e = ouvrir(p, c);
        ASSERT_NE(e, nullptr);
        formulaire::FormulaireRessource* f = nullptr;
        if (c.id.isEmpty()) {
            f = nouveau(*e);
        } else {
            ASSERT_TRUE(soutien::attendre([&] { return soutien::rang_de_la_ligne(*e, c.id) >= 0; }, 10000))
                << "la liste montre la ligne";
            f = modifier(*e, c.id);
        }
        if (c.champ.isEmpty()) {
            // A closed year's row offers no change: no form opens, and nothing is written.
            EXPECT_EQ(f, nullptr);
            EXPECT_FALSE(e->bouton_modifier->isVisibleTo(e));
            EXPECT_EQ(p.lignes(c.ressource), avant);
            continue;
        }
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(remplir(f, c.saisi));
        ASSERT_TRUE(soutien::attendre([&] { return f->bandeau && f->bandeau->texte().contains(phrase); }, 20000))
            << (f->bandeau ? f->bandeau->texte().toStdString() : "");
        EXPECT_EQ(e->formulaire_ouvert(), f);
        if (!c.champ.isEmpty()) {
            QLabel* plainte = f->plaintes.value(c.champ);
            ASSERT_NE(plainte, nullptr);
            EXPECT_TRUE(plainte->isVisible());
            EXPECT_EQ(plainte->text(), phrase);
            EXPECT_EQ(plainte->parentWidget(), f->widget(c.champ)->parentWidget());
        }
        // Nothing written.
        EXPECT_EQ(p.lignes(c.ressource), avant);
        soutien::cliquer(f->bouton_annuler);
        // A child list's page closed as a person closes it.
        if (!c.parent.isEmpty()) {
            QTest::keyClick(e->window(), Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}
