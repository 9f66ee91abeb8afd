// What the school really earns over its school year, as the server computes it: a sentence on
// the period, three summary cards, the months and the years as charts, the income statement per
// year and per month, the projection card, the break-even number of pupils and the margin of each
// class. The screen lays out the figures of `/rentabilite/` and recomputes no total nor result;
// its only arithmetic is the monthly column of the statement and the simulator's projection.
#pragma once

#include "api/etablissement.h"
#include "ui/kit/ecran.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace widgets {
class Carte;
class CarteChiffre;
class GrilleDeCartes;
}  // namespace widgets

namespace ui::etablissement {

class Simulateur;

class EcranRentabilite : public ecran::EcranMetier {
    Q_OBJECT
public:
    // One detail line of a summary card: label, amount already written, tone ("" for none).
    using Detail = std::tuple<QString, QString, QString>;

    static inline const QString TITRE = QStringLiteral("Rentabilité");
    static inline const QString AUCUNE_ANNEE =
        QStringLiteral("Aucune année ouverte — la rentabilité se calcule sur une année scolaire.");
    static const QStringList& COLONNES();

    EcranRentabilite(api::client::ClientApi* client, const capacites::Capacites* capacites,
                     cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // It reads the server, not the mirror: a synchronisation only marks it stale.
    bool relire_apres_synchro() const override { return false; }

    QLabel* vide;
    // The column of everything but `vide` (it hides the screen base's own body widget of the
    // same name, which holds this one).
    QWidget* contenu;
    // The sentence and the summary cards (`blocs`), one block.
    QWidget* zone_chiffres;
    QLabel* phrase;
    // The three cards, side by side where each holds its amounts whole, on two rows otherwise.
    widgets::GrilleDeCartes* blocs;
    widgets::Carte* mensuel;
    QVBoxLayout* graphique_mensuel;
    widgets::Carte* annuel;
    QVBoxLayout* graphique_annuel;
    // The years' chart beside the income statement, one block.
    QWidget* zone_annees;
    widgets::Carte* detail;
    QGridLayout* grille_detail;
    Simulateur* simulateur;
    widgets::Carte* seuil;
    QGridLayout* grille_seuil;
    QLabel* seuil_phrase;
    widgets::Carte* par_classe;
    QTableWidget* tableau;
    std::optional<api::etablissement::Rentabilite> etat{};

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    // A figure card with its detail lines under the figure, not yet placed.
    static widgets::CarteChiffre* _bloc(const QString& titre, const QString& valeur, const QString& ton,
                                        const std::vector<Detail>& details, const QString& precision = QString());
    // One detail line: the label on the left, the amount on the right in the ink of `ton`.
    static QHBoxLayout* _ligne(const QString& libelle, const QString& valeur, const QString& ton = QString());
    // A yearly amount spread over `mois` months (12 when 0 or less), to the nearest unit, an
    // exact half going to the even neighbour.
    static long long _au_mois(long long annuel, long long mois);
    void _poser_detail(const api::etablissement::Rentabilite& etat);
    void _poser_graphiques(const api::etablissement::Rentabilite& etat);
    void _poser_seuil(const api::etablissement::Rentabilite& etat);
    void _poser_classes(const QList<api::etablissement::ClasseRentable>& classes);
};

}  // namespace ui::etablissement
