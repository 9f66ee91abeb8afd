// The averages of one class, in one subject, over one period, with the formula the server applied
// shown as it came. The panel computes nothing: a missing mark reads as a dash, never as zero.
#pragma once

#include "api/enseignant_notes.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QTableWidget;

namespace moyennes {

inline const QStringList COLONNES = {QStringLiteral("Élève"), QStringLiteral("Matricule"),
                                     QStringLiteral("Contrôle continu"), QStringLiteral("Épreuve"),
                                     QStringLiteral("Moyenne")};
// The parts' columns, hidden for a plain mean (averages given without any part).
inline constexpr int COLONNE_CONTROLE_CONTINU = 2;
inline constexpr int COLONNE_EPREUVE = 3;
inline const QString SANS_MATIERE = QStringLiteral("Aucune matière que vous notez dans cette classe.");
inline const QString JAMAIS_LUES =
    QStringLiteral("Pas de connexion, et ces moyennes n'ont pas encore été lues sur ce poste.");

// A mark as text: "—" for none; two decimals to the nearest after a decimal comma, as every
// screen writes marks and averages (12.5 -> "12,50", 14.0 -> "14,00", 9.999 -> "10,00").
QString note(const std::optional<double>& valeur);

// "Notes sur " and the scale (%g), then " · " and the formula when there is one, then
// " · période verrouillée" when the answer's period is locked.
QString entete_de(const api::enseignant::Moyennes& m);

class PanneauMoyennes : public QWidget {
    Q_OBJECT
public:
    explicit PanneauMoyennes(QWidget* parent = nullptr);

    // Reads and shows the averages of the choice, or says why it cannot: without class or
    // subject nothing is asked; offline with nothing kept, or after a refusal, the table is
    // emptied so that no figure of an earlier choice stays under this one.
    void relire(api::client::ClientApi* client, cache::Cache* cache,
                const std::optional<api::enseignant::Classe>& classe,
                const std::optional<api::enseignant::Matiere>& matiere,
                const std::optional<api::enseignant::Periode>& periode);
    // Shows a record: the header and one row per line, in the server's order; for a plain mean
    // (averages without any part) the parts' columns are hidden.
    void remplir(const api::enseignant::Moyennes& m);

    QLabel* precision;
    QTableWidget* tableau;

Q_SIGNALS:
    void reseau(bool en_ligne, const QString& detail);
    void erreur(const QString& phrase);
};

}  // namespace moyennes
