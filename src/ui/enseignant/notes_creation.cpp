// The creation of an evaluation from its dialog: sent straight to the server; a refusal said under
// the fields it names; an answer cut on its way back kept in the queue, to be confirmed.
#include "api/enseignant_notes.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/nombre.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace notes {

using namespace api::enseignant;

void NouvelleEvaluation::creer() {
    const QString titre = valeurs::sans_blancs(titre_champ->text());
    if (titre.isEmpty()) {
        dire(INTITULE_REQUIS);
        return;
    }
    const auto decimal = [](const Json& v, const char* defaut) {
        if (v.is_null()) return QString::fromLatin1(defaut);
        return v.is_string() ? json::qstring(v.get<std::string>()) : valeurs::texte(v);
    };
    for (QLabel* plainte : std::as_const(plaintes)) {
        plainte->clear();
        plainte->hide();
    }
    const Json corps_ = corps_de_l_evaluation(classe, matiere, periode, titre, type_champ->currentData().toString(),
                                              date_champ->date().toString(QStringLiteral("yyyy-MM-dd")),
                                              decimal(bareme_champ->valeur(), "20"),
                                              decimal(coefficient_champ->valeur(), "1"), reference);
    try {
        const Evaluation e = creer_evaluation(*panneau->ecran->client, corps_);
        Q_EMIT creee(e);
        accept();
    } catch (const Coupure&) {
        // The request reached the server and its answer was lost: kept, and confirmed at the replay.
        if (!panneau->ecran->file) return dire(CREER_HORS_LIGNE);
        garder_la_creation(panneau->ecran->client, *panneau->ecran->file, corps_, titre);
        Q_EMIT panneau->ecran->file_changee();
        dire(CREATION_SANS_REPONSE);
    } catch (const HorsLigne&) {
        dire(CREER_HORS_LIGNE);
    } catch (const ErreurApi& e) {
        const QString detail = valeurs::texte_ou_vide(e.corps, "detail");
        dire(ecran::PREFIXE_REFUS + (detail.isEmpty() ? e.message() : detail));
        // The server's complaint about a field, under that field.
        const Json& champs = valeurs::champ(valeurs::objet_ou_vide(e.corps), "champs");
        if (champs.is_object())
            for (const auto& [cle, valeur] : champs.items()) {
                QLabel* plainte = plaintes.value(QString::fromStdString(cle));
                if (!plainte) continue;
                QStringList phrases;
                for (const Json& p : valeur.is_array() ? valeur : Json::array({valeur}))
                    if (p.is_string() && !p.get<std::string>().empty()) phrases << json::qstring(p.get<std::string>());
                if (phrases.isEmpty()) continue;
                plainte->setText(phrases.join(QLatin1Char(' ')));
                plainte->show();
            }
    }
}

}  // namespace notes
