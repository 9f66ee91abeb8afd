// CTest label: l_eleve_et_sa_famille_dans_le_groupe
// A pupil's record read whole across the group on the workstation, the demo's schools behind it.
// Before the workstation's first pull, through the API: Awa enrolled in another school of the
// group from its year's first day, her fees and a month paid there, then moved to a class of the
// school viewed, where a month is paid; Binta moved to the other school and back the same day.
// On the screens, as the secretary does it: Awa's record opened from « Élèves » by a double click
// says on its pill what is left over both her enrolments (each enrolment's months, billed once
// each, less its payments, computed here from the API's rows), and its schedule lists the lines
// of both schools; Binta's record's « Encaisser » offers her once.
#include "paiements_de_la_classe.h"
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/sejour_attendu.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using argent_essai::ouvrir_la_ligne;
using argent_essai::pastille_du_reste;
using inscriptions_essai::attendre;
using inscriptions_essai::formulaire_montre;
using inscriptions_essai::FormulaireRessource;
using inscriptions_essai::Poste;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
long long entier(const Json& l, const char* cle) {
    const Json& v = valeurs::champ(l, cle);
    if (v.is_string()) return static_cast<long long>(valeurs::reel_ou(v, 0.0));
    return valeurs::entier_ou(v, 0);
}
long long chiffres(const QString& t) {
    QString c;
    for (const QChar ch : t)
        if (ch.isDigit()) c += ch;
    return c.toLongLong();
}
QDate jour_de(const Json& l, const char* cle) { return soutien::jour_de_la_ligne(l, cle); }

std::vector<Json> tout(soutien::InstanceDemo& i, const QString& ressource) {
    std::vector<Json> lignes;
    QString chemin = QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1000");
    for (int garde = 0; !chemin.isEmpty() && garde < 1000; ++garde) {
        const Json page = i.appeler(QStringLiteral("GET"), chemin, nullptr, i.jeton()).json;
        if (!page.is_object()) break;
        for (const Json& l : page.value("results", Json::array())) lignes.push_back(l);
        const QString suivante = valeurs::texte_ou_vide(page, "next");
        const qsizetype api = suivante.indexOf(QStringLiteral("/api/v1"));
        chemin = api < 0 ? QString() : suivante.mid(api + 7);
    }
    return lignes;
}

struct Essai {
    QString ecole, autre;       // the school viewed, another of the group
    Json classe, classe_autre;  // a class of each one's open year that bills
    QString awa, binta;
};
Essai essai;

void ecrire(soutien::InstanceDemo& i, const char* methode, const QString& chemin, const Json& corps, int attendu) {
    const auto r = i.appeler(QString::fromLatin1(methode), chemin, corps, i.jeton());
    ASSERT_EQ(r.statut, attendu) << chemin.toStdString() << " " << corps.dump() << " " << r.corps.toStdString();
}

void preparer(soutien::InstanceDemo& i) {
    std::map<QString, Json> ouvertes;  // school -> its open year
    for (const Json& a : tout(i, QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && valeurs::champ(a, "cloturee") != true &&
            !ouvertes.count(texte(a, "ecole")))
            ouvertes[texte(a, "ecole")] = a;
    // The school the workstation views first: the account's first school with an open year.
    for (const Json& e : tout(i, QStringLiteral("ecoles")))
        if (ouvertes.count(texte(e, "id"))) {
            if (essai.ecole.isEmpty())
                essai.ecole = texte(e, "id");
            else if (essai.autre.isEmpty())
                essai.autre = texte(e, "id");
        }
    ASSERT_FALSE(essai.autre.isEmpty());
    for (const Json& c : tout(i, QStringLiteral("classes"))) {
        if (entier(c, "tarif_mensuel") <= 0) continue;
        if (texte(c, "ecole") == essai.ecole && texte(c, "annee_scolaire") == texte(ouvertes[essai.ecole], "id") &&
            essai.classe.is_null())
            essai.classe = c;
        if (texte(c, "ecole") == essai.autre && texte(c, "annee_scolaire") == texte(ouvertes[essai.autre], "id") &&
            essai.classe_autre.is_null())
            essai.classe_autre = c;
    }
    ASSERT_TRUE(essai.classe.is_object() && essai.classe_autre.is_object());
    const QDate aujourdhui = i.horloge().date();
    const QDate debut = jour_de(ouvertes[essai.autre], "date_debut");
    const auto creer = [&](const char* prenom, const Json& classe, const QDate& le) {
        const auto r = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                 Json{{"prenom", prenom},
                                      {"nom", "Groupessai"},
                                      {"sexe", "F"},
                                      {"date_naissance", "2014-02-11"},
                                      {"classe", classe["id"]},
                                      {"annee_scolaire", classe["annee_scolaire"]},
                                      {"date_inscription", le.toString(Qt::ISODate).toStdString()},
                                      {"ecole", classe["ecole"]}},
                                 i.jeton());
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        return texte(r.json, "id");
    };
    essai.awa = creer("Awa", essai.classe_autre, debut.isValid() && debut < aujourdhui ? debut : aujourdhui);
    essai.binta = creer("Binta", essai.classe, aujourdhui);
    ASSERT_FALSE(essai.awa.isEmpty() || essai.binta.isEmpty());
    const auto inscription_de = [&](const QString& eleve, const QString& ecole) {
        QString id;
        for (const Json& l : tout(i, QStringLiteral("inscriptions")))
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
    const QDate premier = debut.isValid() && debut < aujourdhui ? debut : aujourdhui;
    payer(la_bas, essai.autre,
          Json{{"type_paiement", "mensualite"},
               {"montant", entier(essai.classe_autre, "tarif_mensuel")},
               {"mois", premier.month()},
               {"annee", premier.year()}});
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

// What is left of each of the pupil's enrolments over her stays, from the API's rows: each month
// of each enrolment's year billed by the enrolment holding her on the month's first day she is in
// the group, its share of the schooling (the remainder on the last month), and its registration
// fee; less its settled payments. Summed enrolment by enrolment.
long long reste_attendu(soutien::InstanceDemo& i, const QString& eleve) {
    std::vector<Json> siennes;
    for (const Json& l : tout(i, QStringLiteral("inscriptions")))
        if (texte(l, "eleve") == eleve && texte(l, "statut") == QStringLiteral("validee")) siennes.push_back(l);
    std::map<QString, Json> annees;
    for (const Json& a : tout(i, QStringLiteral("annees-scolaires"))) annees[texte(a, "id")] = a;
    const auto tient = [](const Json& l, const QDate& d) {
        if (!soutien::dans_l_ecole_le(l, d)) return false;
        const QDate parti = jour_de(valeurs::champ(l, "transfert_vers"), "jour");
        return !parti.isValid() || d < parti;
    };
    std::map<QString, long long> payes;
    for (const Json& v : tout(i, QStringLiteral("encaissements")))
        if (texte(v, "statut") == QStringLiteral("paye")) payes[texte(v, "inscription")] += entier(v, "montant");
    long long reste = 0;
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
        reste += std::max(0LL, du - payes[texte(l, "id")]);
    }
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
        EXPECT_EQ(chiffres(pastille_du_reste(f)->text()), attendu) << pastille_du_reste(f)->text().toStdString();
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

}  // namespace
