// CTest label: enseignant_usage
// The timetable's hours written as a person reads them, in hours and minutes ("21 h 55",
// "3 h 05", "2 h"), never as a decimal ("21.9167 h", "3,91667 h"): the rule on a table of
// durations, then the subtitle and the legend of the demo teacher's week, whose lessons last
// 55 minutes and more.
#include "emploi_poste.h"

#include "regles/emploi/occurrences.h"
#include "soutien/acces/enseignant.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A lesson of `debut` to `fin`.
Json cours(const char* debut, const char* fin) { return Json{{"heure_debut", debut}, {"heure_fin", fin}}; }

// Minutes of "N h" or "N h MM"; -1 when the text is neither.
int minutes_de(const QString& texte) {
    static const QRegularExpression forme(QStringLiteral("^(\\d+) h(?: (\\d\\d))?$"));
    const auto m = forme.match(texte);
    if (!m.hasMatch()) return -1;
    const int mm = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    return mm < 60 ? m.captured(1).toInt() * 60 + mm : -1;
}

int minutes_du_cours(const Json& c) {
    const QTime debut = QTime::fromString(valeurs::texte_ou_vide(c, "heure_debut").left(5), QStringLiteral("HH:mm"));
    const QTime fin = QTime::fromString(valeurs::texte_ou_vide(c, "heure_fin").left(5), QStringLiteral("HH:mm"));
    return debut.isValid() && fin.isValid() ? static_cast<int>(debut.secsTo(fin) / 60) : 0;
}

}  // namespace

TEST(EmploiChiffres, LesHeuresSEcriventEnHeuresEtMinutes) {
    struct Cas {
        std::vector<Json> cours;
        const char* attendu;
    };
    std::vector<Json> semaine;  // eleven lessons of 1 h 55, and one of 50 minutes: 1315 minutes
    for (int i = 0; i < 11; ++i) semaine.push_back(cours("08:00", "09:55"));
    semaine.push_back(cours("17:00", "17:50"));
    const std::vector<Cas> cas = {
        {semaine, "21 h 55"},
        {{cours("08:00", "09:55"), cours("10:00", "11:55")}, "3 h 50"},
        {{cours("08:00", "09:55"), cours("15:00", "17:00")}, "3 h 55"},
        {{cours("08:00", "09:05")}, "1 h 05"},
        {{cours("08:00", "10:00")}, "2 h"},
        {{cours("17:00", "17:55")}, "0 h 55"},
        {{}, "0 h"},
        // A time that does not read counts nothing.
        {{cours("8h00", "10:00"), cours("10:00:00", "12:30:00")}, "2 h 30"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(essai::Acces<emploi::EcranEmploiDuTemps>::_heures(c.cours), QString::fromUtf8(c.attendu));
}

TEST(EmploiChiffres, LeSousTitreEtLaLegendeDeLaSemaineDeLEnseignant) {
    essai_emploi_usage::Poste p = essai_emploi_usage::enseignant({1280, 800});
    emploi::EcranEmploiDuTemps* e = p.emploi_du_temps();
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->agenda->creneaux.empty());

    // The week's hours: each weekly slot once, cancelled lessons and lessons added on one day
    // (counted apart, as « cours daté ») aside.
    // The legend gives the hours of the week shown, added lessons included.
    int total = 0;
    int total_de_la_semaine = 0;
    QSet<QString> vus;
    for (const Json& c : e->agenda->creneaux) {
        const QString statut = valeurs::texte_ou_vide(c, "statut");
        if (statut == occurrences::ANNULE) continue;
        if (vus.contains(valeurs::texte_ou_vide(c, "id"))) continue;
        vus.insert(valeurs::texte_ou_vide(c, "id"));
        total_de_la_semaine += minutes_du_cours(c);
        if (statut != occurrences::AJOUTE) total += minutes_du_cours(c);
    }
    ASSERT_GT(total % 60, 0) << "a week of whole hours tells nothing of the minutes";
    const QString sous_titre = e->entete->sous_titre->text();
    const QStringList parties = sous_titre.split(QStringLiteral(" · "));
    ASSERT_GE(parties.size(), 3) << sous_titre.toStdString();
    EXPECT_EQ(minutes_de(parties.at(2)), total) << sous_titre.toStdString();

    // Each subject of the legend in hours and minutes, and the legend's hours add up to the week's.
    static const QRegularExpression decimale(QStringLiteral("\\d[.,]\\d"));
    EXPECT_FALSE(decimale.match(e->legende->texte).hasMatch()) << e->legende->texte.toStdString();
    int somme = 0;
    for (const calendrier::GroupeLegende& g : e->legende->groupes)
        for (const calendrier::EntreeLegende& entree : g.entrees) {
            if (entree.detail.isEmpty()) continue;
            const int m = minutes_de(entree.detail);
            EXPECT_GE(m, 0) << entree.nom.toStdString() << " " << entree.detail.toStdString();
            somme += std::max(m, 0);
        }
    EXPECT_EQ(somme, total_de_la_semaine);
}
