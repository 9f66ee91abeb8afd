/*
 * Prepares the UTF-8 text when an error is built, so that what() only returns a pointer into the
 * object. ErreurApi then replaces that text with one starting with the status, while message()
 * stays the bare sentence.
 */
#include "socle/erreurs.h"

#include <utility>

Erreur::Erreur(QString message) : message_(std::move(message)), utf8_(json::utf8(message_)) {}

void Erreur::poser_texte(const QString& texte) { utf8_ = json::utf8(texte); }

namespace {

Json corps_ou_objet(Json corps) {
    // Only empty values are replaced; false, 0 or a filled list stay as received.
    const bool vide = corps.is_null() || ((corps.is_object() || corps.is_array()) && corps.empty()) ||
                      (corps.is_string() && corps.get_ref<const std::string&>().empty());
    return vide ? Json::object() : std::move(corps);
}

}  // namespace

bool ErreurApi::rejet(int s) noexcept { return s >= 400 && s < 500 && s != 401 && s != 408 && s != 429; }

ErreurApi::ErreurApi(int statut_, QString message_, Json corps_, bool definitif_)
    : Erreur(std::move(message_)),
      statut(statut_),
      corps(corps_ou_objet(std::move(corps_))),
      definitif(definitif_ || rejet(statut_)) {
    poser_texte(QString::number(statut) + QStringLiteral(": ") + message());
}

TropVolumineux::TropVolumineux(qint64 plafond)
    : ErreurApi(0,
                QStringLiteral("Réponse trop volumineuse (plus de %1 Mo).").arg(QString::number(plafond / 1048576))) {}

TropVolumineux::TropVolumineux(QString message_) : ErreurApi(0, std::move(message_)) {}

ReponseIllisible::ReponseIllisible(int statut_http_)
    : ErreurApi(0, QStringLiteral("Réponse illisible de l'établissement : ce n'est pas du JSON.")),
      statut_http(statut_http_) {}
