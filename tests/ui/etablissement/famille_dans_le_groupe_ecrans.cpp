// CTest label: l_eleve_et_sa_famille_dans_le_groupe
// A pupil's record read whole across the group on the workstation, the demo's schools behind it.
// Before the workstation's first pull, through the API: Awa enrolled in another school of the
// group from its year's first day, her fees and every month up to the next one paid there, then
// moved to a class of the school viewed, where a month is paid; Binta moved to the other school and back
// the same day; both of one family, Binta's guardian's.
// On the screens, as the secretary does it: Awa's record opened from « Élèves » by a double click
// says on its pill what is left over both her enrolments (each enrolment's months, billed once
// each, less its payments, computed here from the API's rows), and its schedule lists the lines
// of both schools; Binta's record's « Encaisser » offers her once. Their family's record, on the
// whole perimeter, on the school's scope and on the scope of the school Awa left, sums both
// children's enrolments of the scope.
// Kadi, enrolled in the other school from its year's first day with nothing paid and moved to the
// school viewed today, opened from his family on the scope of the school he left: read-only
// there, his debt there taken from his record.
#include "paiements_de_la_classe.h"
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/chiffres.h"
#include "soutien/ecole_autre_argent.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_bureau.h"
#include "soutien/gestes_page.h"
#include "soutien/jour_des_essais.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/sejour_attendu.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/accueil.h"
#include "ui/fiche/fiche_decrite.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/caisse_commun.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

namespace {

using argent_essai::ouvrir_la_ligne;
using argent_essai::pastille_du_reste;
using inscriptions_essai::attendre;
using inscriptions_essai::formulaire_montre;
using inscriptions_essai::FormulaireRessource;
using inscriptions_essai::Poste;

using soutien::nombre_ecrit;
using soutien::argent::entier;
using soutien::argent::texte;
QDate jour_de(const Json& l, const char* cle) { return soutien::jour_de_la_ligne(l, cle); }

struct Essai {
    QString ecole, autre;       // the school viewed, another of the group
    Json classe, classe_autre;  // a class of each one's open year that bills
    QString awa, binta, famille;
};
Essai essai;

void ecrire(soutien::InstanceDemo& i, const char* methode, const QString& chemin, const Json& corps, int attendu) {
    const auto r = i.appeler(QString::fromLatin1(methode), chemin, corps, i.jeton());
    ASSERT_EQ(r.statut, attendu) << chemin.toStdString() << " " << corps.dump() << " " << r.corps.toStdString();
}

void peupler(soutien::InstanceDemo& i);

// Two schools of the demo's group, the first one the account views first.
void preparer(soutien::InstanceDemo& i) {
    essai = Essai{};
    std::map<QString, Json> ouvertes;  // school -> its open year
    for (const Json& a : soutien::toutes_les_lignes(i, QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && valeurs::champ(a, "cloturee") != true &&
            !ouvertes.count(texte(a, "ecole")))
            ouvertes[texte(a, "ecole")] = a;
    // The school the workstation views first: the account's first school with an open year.
    for (const Json& e : soutien::toutes_les_lignes(i, QStringLiteral("ecoles")))
        if (ouvertes.count(texte(e, "id"))) {
            if (essai.ecole.isEmpty())
                essai.ecole = texte(e, "id");
            else if (essai.autre.isEmpty())
                essai.autre = texte(e, "id");
        }
    ASSERT_FALSE(essai.autre.isEmpty());
    for (const Json& c : soutien::toutes_les_lignes(i, QStringLiteral("classes"))) {
        if (entier(c, "tarif_mensuel") <= 0) continue;
        if (texte(c, "ecole") == essai.ecole && texte(c, "annee_scolaire") == texte(ouvertes[essai.ecole], "id") &&
            essai.classe.is_null())
            essai.classe = c;
        if (texte(c, "ecole") == essai.autre && texte(c, "annee_scolaire") == texte(ouvertes[essai.autre], "id") &&
            essai.classe_autre.is_null())
            essai.classe_autre = c;
    }
    ASSERT_TRUE(essai.classe.is_object() && essai.classe_autre.is_object());
    peupler(i);
}

// Two schools of the group set up unlike the demo: a September–June year, a fee and registration
// fees of each one's own.
void preparer_ailleurs(soutien::InstanceDemo& i) {
    essai = Essai{};
    const QDate aujourdhui = i.horloge().date();
    const int rentree = aujourdhui.month() >= 9 ? aujourdhui.year() : aujourdhui.year() - 1;
    const auto faire = [&](const char* nom, const char* sigle, const char* classe, long long tarif, long long frais) {
        soutien::ReglagesEcoleArgent r;
        r.nom = QString::fromUtf8(nom);
        r.sigle = QString::fromLatin1(sigle);
        r.annee_libelle = QString::number(rentree) + QLatin1Char('-') + QString::number(rentree + 1);
        r.debut = QDate(rentree, 9, 1).toString(Qt::ISODate);
        r.fin = QDate(rentree + 1, 6, 30).toString(Qt::ISODate);
        r.classe = QString::fromUtf8(classe);
        r.tarif_mensuel = tarif;
        r.frais_inscription = frais;
        r.eleves = 0;
        return soutien::creer_ecole_argent(i, i.jeton(), r);
    };
    const soutien::EcoleArgent douala = faire("Collège Wouri de Douala", "CWD", "4e Wouri", 15000, 10000);
    const soutien::EcoleArgent parakou = faire("Collège Okpara de Parakou", "COP", "4e Okpara", 12500, 7500);
    essai.ecole = douala.ecole;
    essai.autre = parakou.ecole;
    for (const Json& c : soutien::toutes_les_lignes(i, QStringLiteral("classes"))) {
        if (texte(c, "id") == douala.classe) essai.classe = c;
        if (texte(c, "id") == parakou.classe) essai.classe_autre = c;
    }
    ASSERT_TRUE(essai.classe.is_object() && essai.classe_autre.is_object());
    peupler(i);
}

// Awa and Binta, their family, payments and moves between the two schools chosen.
void peupler(soutien::InstanceDemo& i) {
    const QDate aujourdhui = i.horloge().date();
    Json annee_autre;
    for (const Json& a : soutien::toutes_les_lignes(i, QStringLiteral("annees-scolaires")))
        if (texte(a, "id") == texte(essai.classe_autre, "annee_scolaire")) annee_autre = a;
    const QDate debut = jour_de(annee_autre, "date_debut");
    const auto creer = [&](const char* prenom, const Json& classe, const QDate& le, bool tuteur) {
        Json corps{{"prenom", prenom},
                   {"nom", "Groupessai"},
                   {"sexe", "F"},
                   {"date_naissance", "2014-02-11"},
                   {"classe", classe["id"]},
                   {"annee_scolaire", classe["annee_scolaire"]},
                   {"date_inscription", le.toString(Qt::ISODate).toStdString()},
                   {"ecole", classe["ecole"]}};
        if (tuteur) {
            corps["tuteur_nom"] = "Mariam Groupessai";
            corps["tuteur_telephone"] = "+223 76 45 12 38";
        }
        const auto r = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"), corps, i.jeton());
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        return texte(r.json, "id");
    };
    essai.awa = creer("Awa", essai.classe_autre, debut.isValid() && debut < aujourdhui ? debut : aujourdhui, false);
    essai.binta = creer("Binta", essai.classe, aujourdhui, true);
    ASSERT_FALSE(essai.awa.isEmpty() || essai.binta.isEmpty());
    // One family: Binta's guardian, of the school viewed, is Awa's too.
    essai.famille = texte(
        valeurs::champ(i.appeler(QStringLiteral("GET"), QStringLiteral("/eleves/") + essai.binta + QStringLiteral("/"),
                                 nullptr, i.jeton())
                           .json,
                       "tuteur"),
        "id");
    ASSERT_FALSE(essai.famille.isEmpty());
    ecrire(i, "PATCH", QStringLiteral("/ressources/parents/") + essai.famille + QStringLiteral("/"),
           Json{{"enfants", Json::array({json::utf8(essai.awa), json::utf8(essai.binta)})}}, 200);
    const auto inscription_de = [&](const QString& eleve, const QString& ecole) {
        QString id;
        for (const Json& l : soutien::toutes_les_lignes(i, QStringLiteral("inscriptions")))
            if (texte(l, "eleve") == eleve && texte(l, "ecole") == ecole &&
                texte(l, "statut") == QStringLiteral("validee") && !valeurs::champ(l, "transfert_vers").is_object())
                id = texte(l, "id");
        return id;
    };
    const auto payer = [&](const QString& inscription, const QString& ecole, const Json& quoi) {
        Json v{{"inscription", json::utf8(inscription)},
               {"mode_paiement", "especes"},
               {"date_paiement", aujourdhui.toString(Qt::ISODate).toStdString()},
               {"ecole", json::utf8(ecole)}};
        v.update(quoi);
        ecrire(i, "POST", QStringLiteral("/ressources/encaissements/"), v, 201);
    };
    // Awa's fees and her first month, in the other school.
    const QString la_bas = inscription_de(essai.awa, essai.autre);
    ASSERT_FALSE(la_bas.isEmpty());
    const long long frais = entier(essai.classe_autre, "frais_inscription");
    if (frais > 0)
        payer(la_bas, essai.autre, Json{{"type_paiement", "inscription"}, {"montant", frais}, {"annee", debut.year()}});
    // Every month of hers there up to this one, and the next one, paid before she moves: once she
    // is gone, the next month is the other school's, and this one holds a credit.
    const QDate premier = debut.isValid() && debut < aujourdhui ? debut : aujourdhui;
    const QDate apres = aujourdhui.addMonths(1);
    for (QDate m(premier.year(), premier.month(), 1); m <= QDate(apres.year(), apres.month(), 1); m = m.addMonths(1))
        payer(la_bas, essai.autre,
              Json{{"type_paiement", "mensualite"},
                   {"montant", entier(essai.classe_autre, "tarif_mensuel")},
                   {"mois", m.month()},
                   {"annee", m.year()}});
    // Moved to the school viewed, a month paid there.
    const QString eleves = QStringLiteral("/ressources/eleves/");
    ecrire(i, "PATCH", eleves + essai.awa + QStringLiteral("/"),
           Json{{"ecole", json::utf8(essai.ecole)}, {"classe", essai.classe["id"]}}, 200);
    const QString ici = inscription_de(essai.awa, essai.ecole);
    ASSERT_FALSE(ici.isEmpty());
    const QDate suivant = aujourdhui.addMonths(1);
    payer(ici, essai.ecole,
          Json{{"type_paiement", "mensualite"},
               {"montant", entier(essai.classe, "tarif_mensuel")},
               {"mois", suivant.month()},
               {"annee", suivant.year()}});
    // Binta there and back on one day.
    ecrire(i, "PATCH", eleves + essai.binta + QStringLiteral("/"),
           Json{{"ecole", json::utf8(essai.autre)}, {"classe", essai.classe_autre["id"]}}, 200);
    ecrire(i, "PATCH", eleves + essai.binta + QStringLiteral("/"),
           Json{{"ecole", json::utf8(essai.ecole)}, {"classe", essai.classe["id"]}}, 200);
}

// Each validated enrolment of the pupil, from the API's rows: its school, what it bills over her
// stays (each month of its year billed by the enrolment holding her on the month's first day she
// is in the group, its share of the schooling, the remainder on the last month, and its
// registration fee) and its settled payments.
struct Part {
    QString ecole;
    long long du = 0, paye = 0;
};
std::vector<Part> parts_de(soutien::InstanceDemo& i, const QString& eleve) {
    std::vector<Json> siennes;
    for (const Json& l : soutien::toutes_les_lignes(i, QStringLiteral("inscriptions")))
        if (texte(l, "eleve") == eleve && texte(l, "statut") == QStringLiteral("validee")) siennes.push_back(l);
    std::map<QString, Json> annees;
    for (const Json& a : soutien::toutes_les_lignes(i, QStringLiteral("annees-scolaires"))) annees[texte(a, "id")] = a;
    const auto tient = [](const Json& l, const QDate& d) {
        if (!soutien::dans_l_ecole_le(l, d)) return false;
        const QDate parti = jour_de(valeurs::champ(l, "transfert_vers"), "jour");
        return !parti.isValid() || d < parti;
    };
    std::map<QString, long long> payes;
    for (const Json& v : soutien::toutes_les_lignes(i, QStringLiteral("encaissements")))
        if (texte(v, "statut") == QStringLiteral("paye")) payes[texte(v, "inscription")] += entier(v, "montant");
    std::vector<Part> parts;
    for (const Json& l : siennes) {
        const Json& an = annees[texte(l, "annee_scolaire")];
        const QDate debut = jour_de(an, "date_debut"), fin = jour_de(an, "date_fin");
        std::vector<QDate> mois;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) mois.push_back(m);
        const long long net = entier(l, "montant_scolarite") - entier(l, "remise");
        const long long n = static_cast<long long>(mois.size());
        long long du = entier(l, "frais_inscription");
        for (std::size_t k = 0; k < mois.size(); ++k) {
            QString qui;
            for (QDate d = mois[k]; d < mois[k].addMonths(1) && qui.isEmpty(); d = d.addDays(1))
                for (const Json& x : siennes)
                    if (qui.isEmpty() && tient(x, d)) qui = texte(x, "id");
            if (qui == texte(l, "id")) du += net / n + (static_cast<long long>(k) == n - 1 ? net % n : 0);
        }
        parts.push_back(Part{texte(l, "ecole"), du, payes[texte(l, "id")]});
    }
    return parts;
}

// What is left over her enrolments, enrolment by enrolment.
long long reste_attendu(soutien::InstanceDemo& i, const QString& eleve) {
    long long reste = 0;
    for (const Part& p : parts_de(i, eleve)) reste += std::max(0LL, p.du - p.paye);
    return reste;
}

TEST(FamilleDansLeGroupeEcrans, LaFicheLitChaqueSejourEtLAllerRetourDuJourNeCompteQuUneFois) {
    Poste p(preparer);
    if (HasFatalFailure()) return;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const long long attendu = reste_attendu(p.instance, essai.awa);
    ASSERT_GT(attendu, 0);

    ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
    ASSERT_NE(eleves, nullptr);
    for (const QString& id : {essai.awa, essai.binta})
        ASSERT_TRUE(attendre(
            [&] {
                for (const Json& l : eleves->lignes)
                    if (valeurs::texte_de(l, "id") == id) return true;
                return false;
            },
            30000))
            << id.toStdString();

    // Awa's record: what is left over both schools, and lines of both on her schedule.
    {
        auto* f = qobject_cast<fiche::FicheEleve*>(ouvrir_la_ligne(e, *eleves, essai.awa));
        ASSERT_TRUE(attendre(
            [&] {
                f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
                return f && f->fiche.contains("echeancier") && pastille_du_reste(f);
            },
            30000));
        EXPECT_EQ(nombre_ecrit(pastille_du_reste(f)->text()), attendu) << pastille_du_reste(f)->text().toStdString();
        std::set<QString> ecoles;
        for (const Json& l : valeurs::champ(f->fiche, "echeancier")) ecoles.insert(texte(l, "ecole"));
        EXPECT_EQ(ecoles, (std::set<QString>{essai.ecole, essai.autre}));
        // Its table names the other school on its lines.
        bool nomme = false;
        for (QTableWidget* t : f->findChildren<QTableWidget*>())
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->item(r, 0) && t->item(r, 0)->text().contains(QStringLiteral(" · "))) nomme = true;
        EXPECT_TRUE(nomme);
        QTest::keyClick(f, Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
    }

    // Binta's record's « Encaisser »: one enrolment of hers offered.
    auto* f = qobject_cast<fiche::FicheEleve*>(ouvrir_la_ligne(e, *eleves, essai.binta));
    ASSERT_TRUE(attendre(
        [&] {
            f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
            return f && f->fiche.contains("echeancier") && f->bouton_encaisser->isVisible();
        },
        30000));
    inscriptions_essai::cliquer(f->bouton_encaisser);
    FormulaireRessource* paiement = nullptr;
    ASSERT_TRUE(attendre([&] {
        paiement = formulaire_montre(e);
        return paiement && paiement->ressource.nom == QLatin1String("encaissements");
    }));
    auto* choix = qobject_cast<QComboBox*>(paiement->widget(QStringLiteral("inscription")));
    ASSERT_NE(choix, nullptr);
    int siennes = 0;
    for (int k = 0; k < choix->count(); ++k) siennes += choix->itemText(k).contains(QStringLiteral("Binta")) ? 1 : 0;
    EXPECT_EQ(siennes, 1);
}

// Awa's record read from the workstation's copy, the school's server stopped after the first
// pull, on the demo's schools and on two set up unlike them: its pill says what is left over both
// her enrolments, its schedule's « Dû » adds up what both bill, its lines name the school they
// belong to, and her credit is the other school's alone — every figure computed here from the
// API's rows read before the server stopped.
TEST(FamilleDansLeGroupeEcrans, HorsLigneLaFicheLitChaqueSejourCommeLeServeur) {
    for (const auto& [nom, avant] : {std::pair{"la démo", &preparer}, std::pair{"ailleurs", &preparer_ailleurs}}) {
        SCOPED_TRACE(nom);
        Poste p(avant);
        if (HasFatalFailure()) return;
        espace::Espace& e = *p.e;
        e.resize(1366, 768);
        long long reste = 0, credit = 0, du = 0;
        for (const Part& x : parts_de(p.instance, essai.awa)) {
            reste += std::max(0LL, x.du - x.paye);
            credit += std::max(0LL, x.paye - x.du);
            du += x.du;
        }
        ASSERT_GT(reste, 0);
        ASSERT_GT(credit, 0);
        std::set<QString> noms;
        for (const Json& l : soutien::toutes_les_lignes(p.instance, QStringLiteral("ecoles")))
            if (texte(l, "id") == essai.ecole || texte(l, "id") == essai.autre) noms.insert(texte(l, "nom"));
        ASSERT_EQ(noms.size(), 2u);
        ASSERT_EQ(p.instance.arreter(), 0);

        ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
        ASSERT_NE(eleves, nullptr);
        ASSERT_TRUE(attendre(
            [&] {
                for (const Json& l : eleves->lignes)
                    if (valeurs::texte_de(l, "id") == essai.awa) return true;
                return false;
            },
            30000));
        auto* f = qobject_cast<fiche::FicheEleve*>(ouvrir_la_ligne(e, *eleves, essai.awa));
        ASSERT_TRUE(attendre(
            [&] {
                f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
                return f && valeurs::champ(f->fiche, "echeancier").is_array() && pastille_du_reste(f);
            },
            30000));
        // Read from the copy: the server alone sends the documents he may be issued.
        EXPECT_FALSE(f->fiche.contains("documents"));
        EXPECT_EQ(nombre_ecrit(pastille_du_reste(f)->text()), reste) << pastille_du_reste(f)->text().toStdString();
        EXPECT_EQ(entier(f->fiche, "credit"), credit);
        QTableWidget* table = nullptr;
        for (QTableWidget* t : f->findChildren<QTableWidget*>())
            if (t->isVisible() && t->columnCount() == 5 && t->horizontalHeaderItem(2) &&
                t->horizontalHeaderItem(2)->text().compare(QStringLiteral("Dû"), Qt::CaseInsensitive) == 0)
                table = t;
        ASSERT_NE(table, nullptr);
        long long lu = 0;
        std::set<QString> nommees;
        for (int r = 0; r < table->rowCount(); ++r) {
            lu += nombre_ecrit(table->item(r, 2)->text());
            const QString libelle = table->item(r, 0)->text();
            for (const QString& n : noms)
                if (libelle.endsWith(QStringLiteral(" \u00B7 ") + n)) nommees.insert(n);
        }
        EXPECT_EQ(lu, du);
        EXPECT_EQ(nommees, noms);
    }
}

// The family's three figures on its record, read from its cards (labelled in capitals): paid this
// year, left to pay, credit (0 when its card is not shown).
struct Figures {
    long long verse = -1, reste = -1, avoir = 0;
    bool operator==(const Figures&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Figures& f) {
    return o << "versé " << f.verse << ", reste " << f.reste << ", avoir " << f.avoir;
}
Figures figures_de(QWidget* fiche) {
    Figures f;
    for (const widgets::CarteChiffre* c : fiche->findChildren<widgets::CarteChiffre*>()) {
        const QString l = c->etiquette->text();
        if (l == QStringLiteral("Versé cette année").toUpper()) f.verse = nombre_ecrit(c->valeur->text());
        if (l == QStringLiteral("Reste à payer").toUpper()) f.reste = nombre_ecrit(c->valeur->text());
        if (l == QStringLiteral("Avoir (trop-perçu)").toUpper()) f.avoir = nombre_ecrit(c->valeur->text());
    }
    return f;
}

// The family of Awa and Binta, its record opened from « Familles » by a double click, on the whole
// perimeter, then on the viewed school's scope taken in the school chooser from the keyboard, then
// on the scope of the school Awa left:
// « Versé cette année », « Reste à payer » and « Avoir (trop-perçu) » are the sums over both
// children's enrolments of the scope, each enrolment's due and credit apart (the other school's
// credit pays none of this school's debt, and is not this school's), computed here from the
// API's rows.
TEST(FamilleDansLeGroupeEcrans, LaFamilleLitSesEnfantsSurChaquePortee) {
    Poste p(preparer);
    if (HasFatalFailure()) return;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_TRUE(p.client->ecole.isEmpty()) << "the whole perimeter is viewed first";
    ASSERT_NE(e.selecteur, nullptr);
    const auto attendues = [&](const QString& ecole) {
        Figures f{0, 0, 0};
        for (const QString& enfant : {essai.awa, essai.binta})
            for (const Part& x : parts_de(p.instance, enfant)) {
                if (!ecole.isEmpty() && x.ecole != ecole) continue;
                f.verse += x.paye;
                f.reste += std::max(0LL, x.du - x.paye);
                f.avoir += std::max(0LL, x.paye - x.du);
            }
        return f;
    };
    const Figures partout = attendues(QString()), ici = attendues(essai.ecole);
    // The case the figures tell apart: payments and a credit in the other school, a debt here.
    ASSERT_GT(partout.avoir, 0);
    ASSERT_EQ(ici.avoir, 0);
    ASSERT_GT(partout.verse, ici.verse);
    ASSERT_GT(ici.reste, 0);

    const auto lire_la_famille = [&](const Figures& attendu) {
        ressource::EcranRessource* familles = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Familles"));
        ASSERT_NE(familles, nullptr);
        ASSERT_TRUE(attendre(
            [&] {
                for (const Json& l : familles->lignes)
                    if (valeurs::texte_de(l, "id") == essai.famille) return true;
                return false;
            },
            30000));
        QWidget* fiche = ouvrir_la_ligne(e, *familles, essai.famille);
        ASSERT_NE(fiche, nullptr);
        Figures lu;
        EXPECT_TRUE(attendre(
            [&] {
                lu = figures_de(e.ecran_courant());
                return lu == attendu;
            },
            30000))
            << "lu : " << lu << " ; attendu : " << attendu;
        QTest::keyClick(e.ecran_courant(), Qt::Key_Escape);
    };
    {
        SCOPED_TRACE("Tout mon périmètre");
        lire_la_famille(partout);
    }
    if (HasFatalFailure()) return;
    const int rang = e.selecteur->findData(essai.ecole);
    ASSERT_GT(rang, 0);
    soutien::prendre(e.selecteur, rang, &e);
    ASSERT_TRUE(attendre([&] { return p.client->ecole == essai.ecole; }));
    {
        SCOPED_TRACE("l'école regardée");
        lire_la_famille(ici);
    }
    if (HasFatalFailure()) return;
    // The school Awa left: her family, of the school viewed, is of that one too (a child of it was
    // there), listed in its « Familles » and read for that school's share.
    const int autre = e.selecteur->findData(essai.autre);
    ASSERT_GT(autre, 0);
    soutien::prendre(e.selecteur, autre, &e);
    ASSERT_TRUE(attendre([&] { return p.client->ecole == essai.autre; }));
    {
        SCOPED_TRACE("l'école qu'Awa a quittée");
        lire_la_famille(attendues(essai.autre));
    }
}

// A school of the test whose last year (twelve months to last month) is closed and whose next
// year has begun: Aminata and Bakary enrolled in it from its first day, nothing paid; Bakary
// enrolled into the next year (no year sent: his class gives it), Aminata gone at the year's end.
struct Sortante {
    QString ecole, close, aminata, bakary;
};
Sortante sortante;

void preparer_la_sortante(soutien::InstanceDemo& i) {
    sortante = Sortante{};
    const QString jeton = i.jeton();
    const QDate aujourdhui = i.horloge().date();
    const QDate ce_mois(aujourdhui.year(), aujourdhui.month(), 1);
    soutien::ReglagesEcoleArgent r;
    r.nom = QStringLiteral("École Kouroula des Sortants");
    r.sigle = QStringLiteral("EKS");
    r.annee_libelle = QStringLiteral("Année close des sortants");
    r.debut = ce_mois.addMonths(-12).toString(Qt::ISODate);
    r.fin = ce_mois.addDays(-1).toString(Qt::ISODate);
    r.classe = QStringLiteral("CM2 Kouroula");
    const soutien::EcoleArgent e = soutien::creer_ecole_argent(i, jeton, r);
    ASSERT_EQ(e.eleves.size(), 2u);
    sortante.ecole = e.ecole;
    sortante.close = e.annee;
    sortante.aminata = e.eleves[0];
    sortante.bakary = e.eleves[1];
    ecrire(i, "POST", QStringLiteral("/ressources/annees-scolaires/") + e.annee + QStringLiteral("/cloturer/"),
           Json::object(), 200);
    const auto ouverte =
        i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/"),
                  Json{{"ecole", json::utf8(e.ecole)},
                       {"libelle", "Année ouverte des sortants"},
                       {"date_debut", ce_mois.toString(Qt::ISODate).toStdString()},
                       {"date_fin", ce_mois.addMonths(11).addDays(-1).toString(Qt::ISODate).toStdString()},
                       {"est_active", true}},
                  jeton);
    ASSERT_EQ(ouverte.statut, 201) << ouverte.corps.toStdString();
    const Json ancienne =
        i.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/") + e.classe + "/", nullptr, jeton).json;
    const auto classe = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/classes/"),
                                  Json{{"nom", "6e Kouroula"},
                                       {"niveau", valeurs::champ(ancienne, "niveau")},
                                       {"formule_moyenne", valeurs::champ(ancienne, "formule_moyenne")},
                                       {"annee_scolaire", valeurs::champ(ouverte.json, "id")},
                                       {"ecole", json::utf8(e.ecole)},
                                       {"capacite", 40},
                                       {"tarif_mensuel", 20000},
                                       {"frais_inscription", 7500}},
                                  jeton);
    ASSERT_EQ(classe.statut, 201) << classe.corps.toStdString();
    ecrire(i, "POST", QStringLiteral("/ressources/inscriptions/"),
           Json{{"eleve", json::utf8(sortante.bakary)},
                {"classe", valeurs::champ(classe.json, "id")},
                {"date_inscription", ce_mois.toString(Qt::ISODate).toStdString()},
                {"statut", "validee"},
                {"ecole", json::utf8(e.ecole)}},
           201);
}

// The open year's payment form, opened from « Encaissements » by Ctrl+N and given the school from
// the keyboard: its « Élève (inscription) » offers Aminata once, by her closed year's enrolment
// (she owes it, as the API's rows say), naming that year; Bakary once, by his enrolment of the
// open year (his debt of the closed one is received from his record).
TEST(FamilleDansLeGroupeEcrans, LeFormulaireDeLAnneeOuverteOffreLaDetteDeCeluiQuiEstParti) {
    Poste p(preparer_la_sortante);
    if (HasFatalFailure()) return;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    // What the API's rows say she owes on her closed year: its fees and every month of it (she
    // paid nothing).
    QString sienne;
    long long du = 0;
    for (const Json& l : soutien::toutes_les_lignes(p.instance, QStringLiteral("inscriptions")))
        if (texte(l, "eleve") == sortante.aminata && texte(l, "annee_scolaire") == sortante.close) {
            sienne = texte(l, "id");
            du = entier(l, "frais_inscription") + entier(l, "montant_scolarite") - entier(l, "remise");
        }
    ASSERT_FALSE(sienne.isEmpty());
    ASSERT_GT(du, 0);
    QString libelle_close;
    for (const Json& a : soutien::toutes_les_lignes(p.instance, QStringLiteral("annees-scolaires")))
        if (texte(a, "id") == sortante.close) libelle_close = texte(a, "libelle");

    ressource::EcranRessource* encaissements = parcours::liste_par_le_rail(e, QStringLiteral("r:encaissements"));
    ASSERT_NE(encaissements, nullptr);
    FormulaireRessource* f = inscriptions_essai::nouveau_formulaire(e, *encaissements);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ressource.nom, QLatin1String("encaissements"));
    if (f->choix_ecole) {
        const int rang = f->choix_ecole->findData(sortante.ecole);
        ASSERT_GT(rang, 0);
        soutien::prendre(f->choix_ecole, rang, &e);
    }
    auto* choix = qobject_cast<QComboBox*>(f->widget(QStringLiteral("inscription")));
    ASSERT_NE(choix, nullptr);
    std::vector<std::pair<QString, QString>> aminata, bakary;  // (text, enrolment)
    ASSERT_TRUE(attendre([&] {
        aminata.clear();
        bakary.clear();
        for (int k = 0; k < choix->count(); ++k) {
            const QString t = choix->itemText(k);
            if (t.contains(QStringLiteral("Aminata"))) aminata.emplace_back(t, choix->itemData(k).toString());
            if (t.contains(QStringLiteral("Bakary"))) bakary.emplace_back(t, choix->itemData(k).toString());
        }
        return !aminata.empty() && !bakary.empty();
    })) << choix->count()
        << " entrées";
    ASSERT_EQ(aminata.size(), 1u);
    EXPECT_EQ(aminata.front().second, sienne);
    EXPECT_TRUE(aminata.front().first.contains(QStringLiteral("Arriérés ") + libelle_close))
        << aminata.front().first.toStdString();
    ASSERT_EQ(bakary.size(), 1u);
    EXPECT_FALSE(bakary.front().first.contains(QStringLiteral("Arriérés"))) << bakary.front().first.toStdString();
}

// Bakary's closed year's debt received today from his record of the open year (« Encaisser
// l'arriéré », saved in cash) on the school set up for it: the payment enters the open year's cash.
// Its « Encaissements » lists it beside the closed year's, and the home's « Encaissé ce mois »
// counts it: every payment of the school received this month, as the API's rows say.
TEST(FamilleDansLeGroupeEcrans, LaDetteDeLAnneeCloseRecueAujourdhuiEntreDansLaCaisseDeLAnneeOuverte) {
    Poste p(preparer_la_sortante);
    if (HasFatalFailure()) return;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const int rang = e.selecteur->findData(sortante.ecole);
    ASSERT_GT(rang, 0);
    soutien::prendre(e.selecteur, rang, &e);
    ASSERT_TRUE(attendre([&] { return p.client->ecole == sortante.ecole; }));
    QString close_de_bakary;
    for (const Json& l : soutien::toutes_les_lignes(p.instance, QStringLiteral("inscriptions")))
        if (texte(l, "eleve") == sortante.bakary && texte(l, "annee_scolaire") == sortante.close)
            close_de_bakary = texte(l, "id");
    ASSERT_FALSE(close_de_bakary.isEmpty());

    ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
    ASSERT_NE(eleves, nullptr);
    ASSERT_TRUE(attendre([&] {
        for (const Json& l : eleves->lignes)
            if (valeurs::texte_de(l, "id") == sortante.bakary) return true;
        return false;
    }));
    auto* f = qobject_cast<fiche::FicheEleve*>(ouvrir_la_ligne(e, *eleves, sortante.bakary));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(attendre(
        [&] { return !f->boutons_des_arrieres.empty() && f->boutons_des_arrieres.front()->isVisible(); }, 30000));
    inscriptions_essai::cliquer(f->boutons_des_arrieres.front());
    FormulaireRessource* form = nullptr;
    ASSERT_TRUE(attendre([&] {
        form = formulaire_montre(e);
        return form && form->ressource.nom == QLatin1String("encaissements");
    }));
    ASSERT_TRUE(caisse::taper_especes(form));
    QPointer<FormulaireRessource> garde(form);
    inscriptions_essai::cliquer(form->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());

    // The payment on the server, and what the school received this month by its rows.
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    QString recu;
    long long ce_mois = 0;
    ASSERT_TRUE(attendre(
        [&] {
            recu.clear();
            ce_mois = 0;
            for (const Json& v : soutien::toutes_les_lignes(p.instance, QStringLiteral("encaissements"))) {
                if (texte(v, "inscription") == close_de_bakary && jour_de(v, "date_paiement") == aujourdhui)
                    recu = texte(v, "id");
                const QDate le = jour_de(v, "date_paiement");
                if (texte(v, "ecole") == sortante.ecole && texte(v, "statut") == QStringLiteral("paye") &&
                    le.year() == aujourdhui.year() && le.month() == aujourdhui.month())
                    ce_mois += entier(v, "montant");
            }
            return !recu.isEmpty();
        },
        30000));
    ASSERT_GT(ce_mois, 0);

    // « Encaissements » of the open year, as the year chooser shows it: the payment is there.
    ressource::EcranRessource* encaissements = parcours::liste_par_le_rail(e, QStringLiteral("r:encaissements"));
    ASSERT_NE(encaissements, nullptr);
    EXPECT_TRUE(attendre(
        [&] {
            QTest::keyClick(e.ecran_courant(), Qt::Key_F5);
            for (const Json& l : encaissements->lignes)
                if (valeurs::texte_de(l, "id") == recu) return true;
            return false;
        },
        30000))
        << encaissements->lignes.size() << " lignes";
    EXPECT_EQ(caisse::encaisse_ce_mois(e, ce_mois), ce_mois);
}

// A pupil enrolled in the other school's class from its year's first day (before today), under a
// guardian of his own: his id, his family's, that year and its first day.
struct Nouveau {
    const char *prenom, *nom, *naissance, *tuteur, *telephone;
};
void inscrire_la_bas_a_la_rentree(soutien::InstanceDemo& i, const Nouveau& n, QString& eleve, QString& famille,
                                  Json& annee, QDate& debut) {
    const QDate aujourdhui = i.horloge().date();
    for (const Json& a : soutien::toutes_les_lignes(i, QStringLiteral("annees-scolaires")))
        if (texte(a, "id") == texte(essai.classe_autre, "annee_scolaire")) annee = a;
    debut = jour_de(annee, "date_debut");
    ASSERT_TRUE(debut.isValid() && debut < aujourdhui) << "the other school's year begins before today";
    const auto r = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                             Json{{"prenom", n.prenom},
                                  {"nom", n.nom},
                                  {"sexe", "M"},
                                  {"date_naissance", n.naissance},
                                  {"classe", essai.classe_autre["id"]},
                                  {"annee_scolaire", essai.classe_autre["annee_scolaire"]},
                                  {"date_inscription", debut.toString(Qt::ISODate).toStdString()},
                                  {"ecole", essai.classe_autre["ecole"]},
                                  {"tuteur_nom", n.tuteur},
                                  {"tuteur_telephone", n.telephone}},
                             i.jeton());
    ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    eleve = texte(r.json, "id");
    famille =
        texte(valeurs::champ(
                  i.appeler(QStringLiteral("GET"), QStringLiteral("/eleves/") + eleve + "/", nullptr, i.jeton()).json,
                  "tuteur"),
              "id");
}

// Kadi, of a family of the other school, enrolled there from its year's first day, nothing paid,
// moved today to a class of the school viewed: his enrolment there owes its fees (or its first
// month) and holds him no more.
struct Parti {
    QString kadi, famille, inscription_la_bas;
    long long premier_du = 0;  // the first instalment his enrolment there still owes
};
Parti parti;

void faire_partir(soutien::InstanceDemo& i) {
    parti = Parti{};
    Json annee;
    QDate debut;
    inscrire_la_bas_a_la_rentree(i, {"Kadi", "Departessai", "2013-05-07", "Salif Departessai", "+223 76 45 90 11"},
                                 parti.kadi, parti.famille, annee, debut);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_FALSE(parti.famille.isEmpty());
    ecrire(i, "PATCH", QStringLiteral("/ressources/eleves/") + parti.kadi + QStringLiteral("/"),
           Json{{"ecole", json::utf8(essai.ecole)}, {"classe", essai.classe["id"]}}, 200);
    // His enrolment there, from the rows: its fees, else its first month's share of the schooling.
    for (const Json& l : soutien::toutes_les_lignes(i, QStringLiteral("inscriptions")))
        if (texte(l, "eleve") == parti.kadi && texte(l, "ecole") == essai.autre &&
            texte(l, "statut") == QStringLiteral("validee")) {
            parti.inscription_la_bas = texte(l, "id");
            const QDate fin = jour_de(annee, "date_fin");
            long long mois = 0;
            for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) ++mois;
            ASSERT_GT(mois, 1);
            parti.premier_du = entier(l, "frais_inscription") > 0
                                   ? entier(l, "frais_inscription")
                                   : (entier(l, "montant_scolarite") - entier(l, "remise")) / mois;
        }
    ASSERT_FALSE(parti.inscription_la_bas.isEmpty());
    ASSERT_GT(parti.premier_du, 0);
}

// The family `famille` opened from « Familles » by a double click, its « Enfants » tab clicked, the
// row of the child `prenom` double-clicked: his record, over the family's.
fiche::FicheEleve* ouvrir_l_enfant(espace::Espace& e, const QString& id_famille, const QString& prenom) {
    ressource::EcranRessource* familles = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Familles"));
    if (!familles || !attendre(
                         [&] {
                             for (const Json& l : familles->lignes)
                                 if (valeurs::texte_de(l, "id") == id_famille) return true;
                             return false;
                         },
                         30000))
        return nullptr;
    auto* famille = qobject_cast<fiche_decrite::FicheDecrite*>(ouvrir_la_ligne(e, *familles, id_famille));
    if (!famille || !attendre([&] { return famille->onglets->count() > 1; }, 30000)) return nullptr;
    QTabBar* barre = famille->onglets->tabBar();
    for (int k = 0; k < famille->onglets->count(); ++k)
        if (famille->onglets->tabText(k).startsWith(QStringLiteral("Enfants")))
            QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(k).center());
    QTableWidget* enfants = nullptr;
    int rang = -1;
    if (!attendre([&] {
            for (QTableWidget* t : famille->findChildren<QTableWidget*>())
                for (int r = 0; t->isVisible() && r < t->rowCount(); ++r)
                    if (t->item(r, 0) && t->item(r, 0)->text().contains(prenom)) {
                        enfants = t;
                        rang = r;
                    }
            return enfants != nullptr;
        }))
        return nullptr;
    soutien::double_cliquer_la_ligne(enfants, rang);
    fiche::FicheEleve* f = nullptr;
    attendre(
        [&] {
            f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
            return f && f->fiche.contains("echeancier");
        },
        30000);
    return f;
}

fiche::FicheEleve* ouvrir_kadi(espace::Espace& e) { return ouvrir_l_enfant(e, parti.famille, QStringLiteral("Kadi")); }

// From a fresh sign-in, on the demo's schools and on two set up unlike them: Kadi's record opened
// from his family on the whole perimeter offers « Modifier »; on the scope of the school he left,
// taken in the school chooser from the keyboard, it offers no change of him (« Modifier »,
// « Changer d'école », « Délivrer… »), says why, and its « Encaisser » takes his debt there: the
// form on his enrolment of that school, filled with its first instalment owed, saved in cash, a
// payment of that enrolment and school on the server, of that amount (computed from the rows).
TEST(FamilleDansLeGroupeEcrans, LaFicheSOuvreEnLectureDeLEcoleQuitteeEtYEncaisseSaDette) {
    for (const auto& [nom, avant] : {std::pair{"la démo", &preparer}, std::pair{"ailleurs", &preparer_ailleurs}}) {
        SCOPED_TRACE(nom);
        void (*const ecoles)(soutien::InstanceDemo&) = avant;
        Poste p([ecoles](soutien::InstanceDemo& i) {
            ecoles(i);
            if (!::testing::Test::HasFatalFailure()) faire_partir(i);
        });
        if (HasFatalFailure()) return;
        espace::Espace& e = *p.e;
        e.resize(1366, 768);
        ASSERT_TRUE(p.client->ecole.isEmpty()) << "the whole perimeter is viewed first";

        {
            SCOPED_TRACE("Tout mon périmètre");
            fiche::FicheEleve* f = ouvrir_kadi(e);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->bouton_modifier->isVisible());
            QPointer<fiche::FicheEleve> garde(f);
            inscriptions_essai::cliquer(f->bouton_fermer);
            ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
            QTest::keyClick(e.ecran_courant(), Qt::Key_Escape);
        }
        const int rang = e.selecteur->findData(essai.autre);
        ASSERT_GT(rang, 0);
        soutien::prendre(e.selecteur, rang, &e);
        ASSERT_TRUE(attendre([&] { return p.client->ecole == essai.autre; }));

        fiche::FicheEleve* f = ouvrir_kadi(e);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(attendre([&] { return f->bouton_encaisser->isVisible(); }));
        EXPECT_FALSE(f->bouton_modifier->isVisible());
        EXPECT_FALSE(f->bouton_changer_d_ecole->isVisible());
        EXPECT_FALSE(f->bouton_documents->isVisible());
        EXPECT_EQ(f->bandeau->texte(), fiche::LU_D_UNE_ECOLE_QUITTEE);

        inscriptions_essai::cliquer(f->bouton_encaisser);
        FormulaireRessource* form = nullptr;
        ASSERT_TRUE(attendre([&] {
            form = formulaire_montre(e);
            return form && form->ressource.nom == QLatin1String("encaissements");
        }));
        auto* eleve = qobject_cast<QComboBox*>(form->widget(QStringLiteral("inscription")));
        ASSERT_NE(eleve, nullptr);
        EXPECT_EQ(eleve->currentData().toString(), parti.inscription_la_bas) << eleve->currentText().toStdString();
        ASSERT_TRUE(caisse::taper_especes(form));
        QPointer<FormulaireRessource> garde(form);
        inscriptions_essai::cliquer(form->bouton_enregistrer);
        ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
            << (garde ? garde->bandeau->texte().toStdString() : std::string());
        std::vector<Json> siens;
        ASSERT_TRUE(attendre(
            [&] {
                siens.clear();
                for (const Json& v : soutien::toutes_les_lignes(p.instance, QStringLiteral("encaissements")))
                    if (texte(v, "inscription") == parti.inscription_la_bas) siens.push_back(v);
                return !siens.empty();
            },
            30000))
            << "en file : " << p.file->nombre()
            << " ; la fiche dit : " << (e.ecran_courant() == f ? f->bandeau->texte().toStdString() : std::string());
        ASSERT_EQ(siens.size(), 1u);
        EXPECT_EQ(texte(siens.front(), "ecole"), essai.autre);
        EXPECT_EQ(entier(siens.front(), "montant"), parti.premier_du);
        EXPECT_EQ(texte(siens.front(), "statut"), QStringLiteral("paye"));
    }
}

// Lamine, with a family of his own, enrolled in the other school from its year's first day, his
// fees and every month of his there up to the next one paid (the last one today, the others
// yesterday), then moved today to a class of the school viewed: his enrolment there holds a credit.
struct EnAvoir {
    QString lamine, famille, la_bas;
};
EnAvoir en_avoir;

void partir_en_avoir(soutien::InstanceDemo& i) {
    en_avoir = EnAvoir{};
    const QDate aujourdhui = i.horloge().date();
    Json annee;
    QDate debut;
    inscrire_la_bas_a_la_rentree(i, {"Lamine", "Avoiressai", "2013-08-19", "Fanta Avoiressai", "+223 76 45 77 02"},
                                 en_avoir.lamine, en_avoir.famille, annee, debut);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_FALSE(en_avoir.famille.isEmpty());
    for (const Json& l : soutien::toutes_les_lignes(i, QStringLiteral("inscriptions")))
        if (texte(l, "eleve") == en_avoir.lamine && texte(l, "statut") == QStringLiteral("validee"))
            en_avoir.la_bas = texte(l, "id");
    ASSERT_FALSE(en_avoir.la_bas.isEmpty());
    const auto payer = [&](const QDate& le, const Json& quoi) {
        Json v{{"inscription", json::utf8(en_avoir.la_bas)},
               {"mode_paiement", "especes"},
               {"date_paiement", le.toString(Qt::ISODate).toStdString()},
               {"ecole", json::utf8(essai.autre)}};
        v.update(quoi);
        ecrire(i, "POST", QStringLiteral("/ressources/encaissements/"), v, 201);
    };
    const QDate hier = aujourdhui.addDays(-1);
    if (const long long frais = entier(essai.classe_autre, "frais_inscription"); frais > 0)
        payer(hier, Json{{"type_paiement", "inscription"}, {"montant", frais}, {"annee", debut.year()}});
    const QDate dernier(aujourdhui.addMonths(1).year(), aujourdhui.addMonths(1).month(), 1);
    for (QDate m(debut.year(), debut.month(), 1); m <= dernier; m = m.addMonths(1))
        payer(m == dernier ? aujourdhui : hier, Json{{"type_paiement", "mensualite"},
                                                     {"montant", entier(essai.classe_autre, "tarif_mensuel")},
                                                     {"mois", m.month()},
                                                     {"annee", m.year()}});
    ecrire(i, "PATCH", QStringLiteral("/ressources/eleves/") + en_avoir.lamine + QStringLiteral("/"),
           Json{{"ecole", json::utf8(essai.ecole)}, {"classe", essai.classe["id"]}}, 200);
}

// From a fresh sign-in, on the demo's schools and on two set up unlike them: on the scope of the
// school Lamine left, taken in the school chooser from the keyboard, his record opened from his
// family names the credit his enrolment there holds (its dues over his stay less its payments,
// computed here from the API's rows) and offers « Rendre l'avoir »; clicked and confirmed, the
// payment it covers whole (of his payments there no larger than it, the latest paid) is refunded on
// the server; the record read again has no credit left to give back there, his family on that
// scope reads « Versé cette année », « Reste à payer » and « Avoir (trop-perçu) » as the rows now
// count them, and the school's « Finances » reads its « Trop-perçu » less the refund and « À
// rembourser » unchanged.
TEST(FamilleDansLeGroupeEcrans, SurLEcoleQuitteeSaFicheRendLAvoirQuiYEstReste) {
    for (const auto& [nom, avant] : {std::pair{"la démo", &preparer}, std::pair{"ailleurs", &preparer_ailleurs}}) {
        SCOPED_TRACE(nom);
        void (*const ecoles)(soutien::InstanceDemo&) = avant;
        Poste p([ecoles](soutien::InstanceDemo& i) {
            ecoles(i);
            if (!::testing::Test::HasFatalFailure()) partir_en_avoir(i);
        });
        if (HasFatalFailure()) return;
        espace::Espace& e = *p.e;
        e.resize(1366, 768);
        // What his enrolment there holds beyond his stay, from the rows.
        const auto avoir_la_bas = [&] {
            long long a = 0;
            for (const Part& x : parts_de(p.instance, en_avoir.lamine))
                if (x.ecole == essai.autre) a += std::max(0LL, x.paye - x.du);
            return a;
        };
        const long long avoir = avoir_la_bas();
        ASSERT_GT(avoir, 0);
        Json rendu;
        for (const Json& v : soutien::toutes_les_lignes(p.instance, QStringLiteral("encaissements")))
            if (texte(v, "inscription") == en_avoir.la_bas && texte(v, "statut") == QStringLiteral("paye") &&
                entier(v, "montant") <= avoir &&
                (rendu.is_null() || texte(v, "date_paiement") > texte(rendu, "date_paiement")))
                rendu = v;
        ASSERT_TRUE(rendu.is_object());
        const auto finances = [&] {
            return p.instance
                .appeler(QStringLiteral("GET"), QStringLiteral("/finances/?ecole=") + essai.autre, nullptr,
                         p.instance.jeton())
                .json;
        };
        const Json avant_le_geste = finances();

        const int rang = e.selecteur->findData(essai.autre);
        ASSERT_GT(rang, 0);
        soutien::prendre(e.selecteur, rang, &e);
        ASSERT_TRUE(attendre([&] { return p.client->ecole == essai.autre; }));
        fiche::FicheEleve* f = ouvrir_l_enfant(e, en_avoir.famille, QStringLiteral("Lamine"));
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(attendre([&] {
            return f->boutons_des_avoirs_laisses.size() == 1 && f->boutons_des_avoirs_laisses.front()->isVisible();
        }));
        EXPECT_EQ(f->bandeau->texte(), fiche::LU_D_UNE_ECOLE_QUITTEE);
        const Json& laisses = valeurs::champ(f->fiche, "avoirs_laisses");
        ASSERT_EQ(laisses.size(), 1u) << f->fiche.dump().substr(0, 2000);
        EXPECT_EQ(entier(laisses[0], "credit"), avoir);
        EXPECT_EQ(texte(valeurs::champ(laisses[0], "versement_a_rendre"), "id"), texte(rendu, "id"));

        QStringList questions;
        {
            modale::GuichetTemporaire guichet(soutien::repondre_par(QStringLiteral("Rendre l'avoir"), &questions));
            inscriptions_essai::cliquer(f->boutons_des_avoirs_laisses.front());
        }
        const QString question = questions.join(QLatin1Char(' '));
        EXPECT_TRUE(question.contains(soutien::argent::texte(rendu, "numero_recu"))) << question.toStdString();
        ASSERT_TRUE(attendre(
            [&] {
                for (const Json& v : soutien::toutes_les_lignes(p.instance, QStringLiteral("encaissements")))
                    if (texte(v, "id") == texte(rendu, "id")) return texte(v, "statut") == QStringLiteral("rembourse");
                return false;
            },
            30000))
            << f->bandeau->texte().toStdString();
        // Read again: what is left of the credit there, with no payment it still covers whole.
        const long long reste_d_avoir = avoir_la_bas();
        EXPECT_EQ(reste_d_avoir, avoir - entier(rendu, "montant"));
        ASSERT_TRUE(attendre([&] {
            long long lu = 0;
            for (const Json& a : valeurs::champ(f->fiche, "avoirs_laisses")) lu += entier(a, "credit");
            return lu == reste_d_avoir && f->boutons_des_avoirs_laisses.size() == (reste_d_avoir > 0 ? 1u : 0u);
        })) << json::compact(valeurs::champ(f->fiche, "avoirs_laisses"));
        // Escape closes his record, then his family's record read before the refund.
        QPointer<fiche::FicheEleve> garde(f);
        QTest::keyClick(f, Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
        ASSERT_TRUE(attendre([&] { return qobject_cast<fiche_decrite::FicheDecrite*>(e.ecran_courant()) != nullptr; }));
        QTest::keyClick(e.ecran_courant(), Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return qobject_cast<ressource::EcranRessource*>(e.ecran_courant()) != nullptr; }));

        // His family on that scope.
        Figures attendu{0, 0, 0};
        for (const Part& x : parts_de(p.instance, en_avoir.lamine))
            if (x.ecole == essai.autre) {
                attendu.verse += x.paye;
                attendu.reste += std::max(0LL, x.du - x.paye);
                attendu.avoir += std::max(0LL, x.paye - x.du);
            }
        ressource::EcranRessource* familles = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Familles"));
        ASSERT_NE(familles, nullptr);
        ASSERT_TRUE(attendre(
            [&] {
                for (const Json& l : familles->lignes)
                    if (valeurs::texte_de(l, "id") == en_avoir.famille) return true;
                return false;
            },
            30000));
        ASSERT_NE(ouvrir_la_ligne(e, *familles, en_avoir.famille), nullptr);
        Figures lu;
        EXPECT_TRUE(attendre(
            [&] {
                lu = figures_de(e.ecran_courant());
                return lu == attendu;
            },
            30000))
            << "lu : " << lu << " ; attendu : " << attendu;

        // The school's « Finances »: its credit less the refund, nothing more to give back.
        QWidget* ecran = soutien::ouvrir_du_menu(e, QStringLiteral("finances"));
        ASSERT_NE(ecran, nullptr);
        const auto carte = [&](const QString& etiquette) {
            for (const widgets::CarteChiffre* c : ecran->findChildren<widgets::CarteChiffre*>())
                if (c->etiquette->text() == etiquette.toUpper()) return nombre_ecrit(c->valeur->text());
            return -1LL;
        };
        EXPECT_TRUE(attendre([&] {
            return carte(QStringLiteral("Trop-perçu")) == entier(avant_le_geste, "credit") - entier(rendu, "montant");
        }));
        EXPECT_EQ(carte(QStringLiteral("À rembourser")), entier(avant_le_geste, "a_rembourser"));
        EXPECT_EQ(entier(finances(), "credit"), entier(avant_le_geste, "credit") - entier(rendu, "montant"));
    }
}

// The year after the viewed school's open one, still to come, with a class of its own; Binta
// enrolled into it while her year runs (as « Inscriptions › Nouveau » sends it), on the schools set
// up unlike the demo.
struct AVenir {
    QString ouverte, libelle;  // the labels of the open year and of the one to come
};
AVenir a_venir;

void preparer_l_annee_a_venir(soutien::InstanceDemo& i) {
    a_venir = AVenir{};
    preparer_ailleurs(i);
    if (::testing::Test::HasFatalFailure()) return;
    Json ouverte;
    for (const Json& a : soutien::toutes_les_lignes(i, QStringLiteral("annees-scolaires")))
        if (texte(a, "id") == texte(essai.classe, "annee_scolaire")) ouverte = a;
    const QDate fin = jour_de(ouverte, "date_fin");
    ASSERT_TRUE(fin.isValid());
    a_venir.ouverte = texte(ouverte, "libelle");
    a_venir.libelle = QString::number(fin.year()) + QLatin1Char('-') + QString::number(fin.year() + 1);
    const QString jeton = i.jeton();
    const auto an = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/"),
                              Json{{"ecole", json::utf8(essai.ecole)},
                                   {"libelle", json::utf8(a_venir.libelle)},
                                   {"date_debut", fin.addMonths(2).toString(Qt::ISODate).toStdString()},
                                   {"date_fin", fin.addYears(1).toString(Qt::ISODate).toStdString()},
                                   {"est_active", false}},
                              jeton);
    ASSERT_EQ(an.statut, 201) << an.corps.toStdString();
    const auto classe = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/classes/"),
                                  Json{{"nom", "3e Wouri"},
                                       {"niveau", valeurs::champ(essai.classe, "niveau")},
                                       {"capacite", 30},
                                       {"tarif_mensuel", 17500},
                                       {"frais_inscription", 12500},
                                       {"annee_scolaire", valeurs::champ(an.json, "id")},
                                       {"ecole", json::utf8(essai.ecole)}},
                                  jeton);
    ASSERT_EQ(classe.statut, 201) << classe.corps.toStdString();
    ecrire(i, "POST", QStringLiteral("/ressources/inscriptions/"),
           Json{{"eleve", json::utf8(essai.binta)},
                {"classe", valeurs::champ(classe.json, "id")},
                {"date_inscription", fin.addMonths(2).toString(Qt::ISODate).toStdString()},
                {"statut", "validee"},
                {"ecole", json::utf8(essai.ecole)}},
           201);
}

// Binta, enrolled into the year to come while her year runs, on a fresh sign-in: the viewed
// school taken in the school chooser and each year in the year chooser from the keyboard, its
// « Élèves » lists her in both years, with that year's class, beside the pupils of each year, and
// the home's « Élèves » counts her in both; the lists and counts expected are computed here from
// the API's rows (the pupil rows of the school, each in the year of his class of today and in the
// year of each enrolment of his there that holds its place).
TEST(FamilleDansLeGroupeEcrans, LInscriteDeLAnneeAVenirEstDansSesListesEtSesComptes) {
    Poste p(preparer_l_annee_a_venir);
    if (HasFatalFailure()) return;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    std::map<QString, QString> libelle_de, annee_de_la_classe;
    for (const Json& a : soutien::toutes_les_lignes(p.instance, QStringLiteral("annees-scolaires")))
        libelle_de[texte(a, "id")] = texte(a, "libelle");
    for (const Json& c : soutien::toutes_les_lignes(p.instance, QStringLiteral("classes")))
        annee_de_la_classe[texte(c, "id")] = texte(c, "annee_scolaire");
    std::map<QString, Json> eleves_ici;
    for (const Json& l : soutien::toutes_les_lignes(p.instance, QStringLiteral("eleves")))
        if (texte(l, "ecole") == essai.ecole) eleves_ici[texte(l, "id")] = l;
    const std::vector<Json> inscriptions = soutien::toutes_les_lignes(p.instance, QStringLiteral("inscriptions"));
    // Pupil -> his class of the year of that label.
    const auto attendus = [&](const QString& libelle) {
        std::map<QString, QString> r;
        for (const auto& [id, l] : eleves_ici)
            if (libelle_de[annee_de_la_classe[texte(l, "classe")]] == libelle) r[id] = texte(l, "classe");
        for (const Json& i : inscriptions)
            if (eleves_ici.count(texte(i, "eleve")) && texte(i, "ecole") == essai.ecole &&
                texte(i, "statut") != QStringLiteral("annulee") && !valeurs::champ(i, "transfert_vers").is_object() &&
                libelle_de[texte(i, "annee_scolaire")] == libelle && !r.count(texte(i, "eleve")))
                r[texte(i, "eleve")] = texte(i, "classe");
        return r;
    };
    // Those of them in the school today.
    const auto compte = [&](const std::map<QString, QString>& lesquels) {
        long long n = 0;
        for (const auto& [id, classe] : lesquels)
            n += valeurs::champ(eleves_ici[id], "is_active") != false &&
                 valeurs::champ(eleves_ici[id], "sans_inscription") != true;
        return n;
    };
    const std::map<QString, QString> cette_annee = attendus(a_venir.ouverte), l_an_prochain = attendus(a_venir.libelle);
    ASSERT_TRUE(cette_annee.count(essai.binta) && l_an_prochain.count(essai.binta));
    ASSERT_NE(cette_annee.at(essai.binta), l_an_prochain.at(essai.binta));
    ASSERT_TRUE(cette_annee.count(essai.awa) && !l_an_prochain.count(essai.awa));

    ASSERT_NE(e.selecteur, nullptr);
    const int rang = e.selecteur->findData(essai.ecole);
    ASSERT_GT(rang, 0);
    soutien::prendre(e.selecteur, rang, &e);
    ASSERT_TRUE(attendre([&] { return p.client->ecole == essai.ecole; }));
    for (const QString& libelle : {a_venir.libelle, a_venir.ouverte}) {
        SCOPED_TRACE(libelle.toStdString());
        const std::map<QString, QString> voulus = attendus(libelle);
        ressource::EcranRessource* liste = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
        ASSERT_NE(liste, nullptr);
        ASSERT_NE(e.selecteur_annee, nullptr);
        const int an = e.selecteur_annee->findData(libelle);
        ASSERT_GE(an, 0);
        soutien::prendre(e.selecteur_annee, an, &e);
        std::map<QString, QString> lus;
        EXPECT_TRUE(attendre(
            [&] {
                lus.clear();
                for (const Json& l : liste->lignes) lus[valeurs::texte_de(l, "id")] = valeurs::texte_de(l, "classe");
                return lus == voulus;
            },
            30000))
            << lus.size() << " lus, " << voulus.size() << " voulus";
        ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("accueil")));
        auto* accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        ASSERT_NE(accueil, nullptr);
        QString lu;
        EXPECT_TRUE(attendre(
            [&] {
                lu.clear();
                for (QWidget* w : accueil->bord->cartes)
                    if (auto* c = qobject_cast<widgets::CarteChiffre*>(w);
                        c && c->etiquette->text() == QStringLiteral("ÉLÈVES"))
                        lu = c->valeur->text();
                return !lu.isEmpty() && nombre_ecrit(lu) == compte(voulus);
            },
            30000))
            << "lu : " << lu.toStdString() << " ; attendu : " << compte(voulus);
    }
}

}  // namespace
