// The school office's overdue instalments: one row per instalment, the oldest debt first, in the
// instance's order and never sorted again. The header records a payment for the chosen row
// (through the payments form when the workstation has it, else straight on the write road) and
// reminds families; two charts above the table narrow it to the rows of a clicked bar by going
// over the list already received, without asking the instance again.
#pragma once

#include "api/etablissement.h"
#include "ui/etablissement/etablissement.h"
#include "ui/kit/acces.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace attente {
class FileDattente;
}

namespace ui::etablissement {

using api::etablissement::Impaye;

// The category of a row in one chart (the label of the bar it counts in; empty: none).
using Classement = std::function<QString(const Impaye&)>;

// The filter a click on a chart bar sets: (chart title, the chart's classifier, the bar's label).
struct FiltreGraphique {
    QString titre{};
    Classement classer{};
    QString categorie{};
};

// What the chart hook gives for one chart: its canvas, and the classifier of its bars.
struct TraceImpayes {
    QWidget* toile = nullptr;
    Classement classer{};
};

// The chart hook: the canvas of the chart `genre` titled `titre` over `lignes`, whose bar clicks
// call `cliquer` with the bar's full label; none when the chart has nothing to draw.
using DessinImpayes = std::function<std::optional<TraceImpayes>(const QString& genre, const QString& titre,
                                                                const std::vector<Impaye>& lignes,
                                                                std::function<void(const QString& categorie)> cliquer)>;
// The hook the screen goes through: by default it draws what each class owes ("repartition") and
// the age of the debt ("tranches"), clickable, and no card for a chart with nothing to show.
const DessinImpayes& dessin_des_impayes();
// Replaces it; `poser_dessin_des_impayes({})` puts the default back.
void poser_dessin_des_impayes(DessinImpayes dessin);

// The client reference of a payment under `identifiant`: the one of the payment still waiting
// in `file` under that identifier, else a new random UUID. A queue that cannot be read gives a
// new one.
QString _reference_de_rejeu(attente::FileDattente* file, const QString& identifiant);

// Whether a payment can be composed for the row here: settleable and something is owed.
bool encaissable(const Impaye& ligne);

class EcranImpayes : public EcranListe<Impaye> {
    Q_OBJECT
    friend struct essai::Acces<EcranImpayes>;

public:
    static constexpr int RETARD_GRAVE_JOURS = 30;
    static constexpr int HAUTEUR_GRAPHIQUE = 260;
    static inline const QString SANS_MOIS = QStringLiteral(
        "Cette instance ne dit pas à quel mois cette échéance correspond : enregistrez le versement depuis Finances › "
        "Encaissements, en choisissant l'élève et le mois.");
    static inline const QString RIEN_A_ENCAISSER =
        QStringLiteral("Cette échéance ne porte aucun montant dû : rien à encaisser ici.");
    static inline const QString SANS_FILE =
        QStringLiteral("Aucune file locale sur cet espace : rien n'a été enregistré.");
    static inline const QString INDICE_GRAPHIQUE = QStringLiteral("Cliquer pour ne garder que ces échéances");

    EcranImpayes(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                 QWidget* parent = nullptr);

    // A synchronisation that pulled a payment or its cancellation changes what is owed, the
    // closed years' debts included: the list is read again at once, not when next shown.
    bool relire_apres_synchro() const override { return true; }

    std::pair<std::vector<Impaye>, QString> aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const Impaye& ligne) const override;
    Cible cible(const Impaye& ligne) const override;
    void gestes_de_ligne(widgets::MenuContextuel* menu, int rang, const Impaye& ligne) override;

    // The payment goes through the catalogue's form: a mirror, and the payments screen built.
    bool formulaire_disponible() const;

    // Sets (or, with none, clears) the chart filter and fills the table again from the kept list.
    void filtrer_depuis_le_graphique(std::optional<FiltreGraphique> filtre);

    // The reminder page over the shown rows.
    void relancer();

    std::vector<Impaye> lignes{};
    std::optional<FiltreGraphique> filtre_graphique{};

    QPushButton* bouton = nullptr;
    QPushButton* bouton_relancer = nullptr;
    QPushButton* bouton_tout_voir = nullptr;
    QLabel* retour = nullptr;
    // What the closed years are still owed, each named; hidden when none is.
    QLabel* arrieres = nullptr;
    QWidget* zone_graphiques = nullptr;
    QHBoxLayout* rangee_graphiques = nullptr;

protected:
    QList<QWidget*> entete_supplementaire() override;
    void _sur_selection() override;

private:
    // The row at the table's current index, or none.
    std::optional<Impaye> _ligne_choisie() const;
    void _dessiner_les_graphiques(const std::vector<Impaye>& lignes);
    // The payment gesture of the chosen row.
    void _enregistrer();
    void _enregistrer_sans_miroir(const Impaye& ligne);
    void _envoyer_la_relance(const QStringList& inscriptions, const QString& message);
    std::optional<api::etablissement::Recouvrement> _recouvrement{};
    bool _rejouer = false;
};

}  // namespace ui::etablissement
