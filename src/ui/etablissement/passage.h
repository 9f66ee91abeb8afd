// The year-transition screen: the pupils of one class carried into the next school year, on the
// decision and receiving class the server proposes for each. It reads and writes the server
// only: no mirror, no read cache, no queue. The person ticks, corrects several rows at once from
// the right-click menu, then carries the ticked pupils over in one request; the screen then reads
// the server's proposals again, so that it always shows the server's state.
#pragma once

#include <map>

#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace selecteur {
class Selecteur;
}
namespace widgets {
class MenuContextuel;
}

namespace ui::passage {

inline const QStringList COLONNES = {QString(),
                                     QStringLiteral("Élève"),
                                     QStringLiteral("Matricule"),
                                     QStringLiteral("Classe actuelle"),
                                     QStringLiteral("Moyenne"),
                                     QStringLiteral("Décision"),
                                     QStringLiteral("Classe d'accueil"),
                                     QStringLiteral("État")};
inline constexpr int COCHE = 0;
inline constexpr int DECISION = 5;
inline constexpr int ACCUEIL = 6;
inline const std::vector<std::pair<QString, QString>> DECISIONS = {
    {QStringLiteral("admis"), QStringLiteral("Admis")},
    {QStringLiteral("redouble"), QStringLiteral("Redouble")},
    {QStringLiteral("exclu"), QStringLiteral("Exclu")}};
inline constexpr int MAX_LIGNES = 200;
inline constexpr int MARGE_LISTE = 24;
inline constexpr int RETRAIT_LISTE = 46;

// « 12,50 / 20 », « 9,00 / 10 », « — » without an average.
QString moyenne_lue(const Json& moyenne, const Json& bareme);

class EcranPassage : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranPassage>;

public:
    static inline const QString TITRE = QStringLiteral("Passage d'année");
    static inline const QString TOUT_COCHER = QStringLiteral("Tout cocher");
    static inline const QString TOUT_DECOCHER = QStringLiteral("Tout décocher");
    // The state of a pupil to be enrolled in the receiving year.
    static inline const QString A_INSCRIRE = QStringLiteral("À inscrire");
    static inline const QString RIEN_EN_MEMOIRE =
        QStringLiteral("Le passage d'année demande le serveur : les moyennes et les classes d'accueil sont ses règles. "
                       "Réessayez avec le réseau.");
    static inline const QString RECHERCHE_HORS_LIGNE = RIEN_EN_MEMOIRE;
    static inline const QString SANS_REPONSE =
        QStringLiteral("Pas de réponse du serveur : l'inscription n'est pas confirmée. Actualisez avant de recommencer "
                       "(les élèves déjà inscrits seront marqués).");

    EcranPassage(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                 QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }
    QString recherche_hors_ligne() const override { return RECHERCHE_HORS_LIGNE; }
    ecran::Demande demande() const override;

    // The right-click menu of a point of the table's viewport, built and not shown.
    widgets::MenuContextuel* menu_contextuel(const QPoint& position);
    void poser_la_decision(const QList<int>& rangs, const QString& code);
    void poser_la_classe(const QList<int>& rangs, const QString& classe);
    // The carry-over lines of the ticked rows, in table order.
    std::vector<Json> choisies() const;
    // Carries the ticked pupils over, after the person's confirmation.
    void reconduire();

    bool eventFilter(QObject* objet, QEvent* evenement) override;

    Json charge = Json::object();
    QComboBox* choix_source = nullptr;
    QComboBox* choix_cible = nullptr;
    selecteur::Selecteur* choix_classe_ = nullptr;
    QLabel* avancement = nullptr;
    // Under each chooser, the sentence a refusal said of its field (« source », « cible »,
    // « classe »), hidden without one.
    std::map<QString, QLabel*> refus_des_champs;
    QPushButton* bouton_tout = nullptr;
    QPushButton* bouton_reconduire = nullptr;
    QHBoxLayout* graphique = nullptr;
    // The block that holds the chart's row: on a short screen it goes below the table.
    QWidget* zone_graphique = nullptr;
    QTableWidget* tableau = nullptr;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _relire(int index = 0);
    // Shows under their fields the sentences of a refusal's `champs` (none: every one hidden);
    // whether one was shown.
    bool _dire_les_champs(const Json& corps);
    void _dessiner();
    void _selon_la_largeur();
    void _dessiner_les_decisions(const std::vector<Json>& lignes);
    // The drawn rows: the first MAX_LIGNES of the answer's.
    std::vector<Json> _lignes() const;

    bool en_cours_ = false;
    // The school whose years and classes the choosers hold: another school chosen since, its
    // own are asked for (the server chooses them).
    QString ecole_des_choix_{};

    // The current item's data as text; empty without one.
    static QString _choisi(const QComboBox* boite);
    // Refills a chooser without a signal: text the entry's `cle`, data its `id`; `choisi` current.
    static void _remplir(QComboBox* boite, const Json& lignes, const Json& choisi, const char* cle);
    // The width a chooser needs to show its longest item whole.
    static int _largeur_de_liste(QComboBox* boite);
    // A new holder of `widget`, centred in a table cell.
    static QWidget* _centre(QWidget* widget);
    QCheckBox* _case(int rang) const;
    bool _modifiable(int rang) const;
    void _cocher_les(const QList<int>& rangs, bool valeur);
    void _cocher(bool valeur);
    // Whether every box that may be ticked is ticked (false without any).
    bool _tout_est_coche() const;
    // « Tout cocher » is offered only while a box that may be ticked is not.
    void _dire_le_bouton_tout();
    QTimer* _minuteur_largeur = nullptr;
};

}  // namespace ui::passage
