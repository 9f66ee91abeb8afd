// The head of school's dashboard: the school's figures from the instance's view (pupils, classes,
// teachers, and what remains to collect with its rate for an account that may read results),
// then what lies behind them, computed from the mirror so that it shows without network: up to
// seven charts, the day on site and the collection month by month. What the account may not
// read is neither computed nor shown.
#pragma once

#include "api/etablissement.h"
#include "ui/etablissement/blocs.h"
#include "ui/etablissement/chiffres.h"
#include "ui/kit/acces.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QHBoxLayout;

namespace ui::etablissement {

class EcranDirection : public EcranChiffres {
    Q_OBJECT
    friend struct essai::Acces<EcranDirection>;

public:
    static inline const QString TITRE = QStringLiteral("Direction");
    static inline const QString VIDE = QStringLiteral("Tout votre périmètre");
    static inline const QStringList DROITS_TERRAIN = {QStringLiteral("direction"), QStringLiteral("scolarite")};

    EcranDirection(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                   QWidget* parent = nullptr);

    bool relire_apres_synchro() const override { return false; }
    Lecture indicateurs(const ecran::Demande& demande) override;

    QHBoxLayout* graphiques_haut;
    QHBoxLayout* graphiques_bas;
    QHBoxLayout* graphiques_suite;
    BlocTerrain* terrain;
    BlocEcheancier* echeancier;

protected:
    void peupler(const ecran::Demande& demande) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    // Each chart row across the body's width when its charts have the room to name every
    // category there, else one chart under the other.
    void _disposer_les_rangees();
    // The mirror's rows of a resource for the school and years of the fill, read at the first ask.
    const std::vector<Json>& _lues(const QString& ressource, const QString& ecole, const QStringList& annees);
    void _dessiner_le_terrain(const ecran::Demande& demande);
    void _dessiner_l_echeancier(const ecran::Demande& demande);
    void _dessiner_les_graphiques(const ecran::Demande& demande);

    std::map<QString, std::vector<Json>> lues_;

    // True when the rights are not declared, or hold one of `codes`.
    bool _peut(const QStringList& codes) const;
};

}  // namespace ui::etablissement
