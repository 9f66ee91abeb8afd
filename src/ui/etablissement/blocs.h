// The two blocks of the head's dashboard drawn from the mirror: the collection of the year due
// date by due date (a chart of expected and collected amounts over a table with each rate), and
// the day on site (the day's slots against the teachers' check-ins, on the school's map beside a
// table of every slot). Each block reads nothing by itself: the dashboard computes its rows and
// hands them to `montrer`, and shows or hides it.
#pragma once

#include "regles/series/series.h"
#include "regles/terrain/terrain.h"
#include "ui/kit/acces.h"
#include "ui/kit/carte.h"
#include "ui/kit/widgets.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace ui::etablissement {

using Bloc = widgets::Carte;
using CarteGeo = carte::Carte;

// The tone of a due date's rate badge: neutral while not due, then by the thresholds 90 and 50.
QString ton_du_taux(bool echu, long long taux);

class BlocEcheancier : public Bloc {
    Q_OBJECT
public:
    static inline const QStringList COLONNES = {QStringLiteral("Échéance"), QStringLiteral("Attendu"),
                                                QStringLiteral("Encaissé"), QStringLiteral("Taux")};

    explicit BlocEcheancier(QWidget* parent = nullptr);

    // Replaces the chart and the rows with the schedule `serie`, in its order.
    void montrer(const std::vector<series::Echeance>& serie);

    QLabel* sous_titre;
    QVBoxLayout* graphique;
    QTableWidget* tableau;
};

class BlocTerrain : public Bloc {
    Q_OBJECT
    friend struct essai::Acces<BlocTerrain>;

public:
    static inline const QStringList COLONNES = {QStringLiteral("Heure"), QStringLiteral("Enseignant"),
                                                QStringLiteral("Classe"), QStringLiteral("État"),
                                                QStringLiteral("Distance")};
    static constexpr int LARGEUR_COTE_A_COTE = 1100;
    static constexpr int HAUTEUR = 360;

    explicit BlocTerrain(QWidget* parent = nullptr);

    // Rewrites the subtitle, the map and the table from the day's record.
    void montrer(const terrain::Terrain& etat);

    QLabel* sous_titre;
    QBoxLayout* rangee;
    CarteGeo* carte;
    QTableWidget* tableau;
    // Slot identifier -> (latitude, longitude) of the check-in drawn for it.
    QHash<QString, std::pair<double, double>> positions;

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    // The slot identifier stored on row `rang`; "" when there is none.
    QString _identifiant_du_rang(int rang) const;
    void _centrer_sur_la_ligne();
    void _eclairer_la_ligne(const QString& identifiant);
};

// The pieces of the on-site block's texts, for its tests.
// "1 créneau aujourd'hui · 0 en classe", or "aucun cours à l'emploi du temps ce jour", and the
// missing position's ending when the school has no enclosure.
QString _phrase_du_jour(const terrain::Terrain& etat);
// "Jeudi à 10:15", or "Pas de cours aujourd'hui — dernier jour de classe : jeudi 12 mars".
QString _moment_du_jour(const terrain::Terrain& etat);
// The tooltip of a slot's point.
QString _infobulle(const terrain::Creneau& creneau);

}  // namespace ui::etablissement
