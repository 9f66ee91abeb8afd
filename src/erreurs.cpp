/*
 * Keeps each failure's sentence with a UTF-8 copy, so that what() can return a lasting pointer.
 */
#include "erreurs.h"

#include <utility>

Erreur::Erreur(QString message) : message_(std::move(message)), utf8_(json::utf8(message_)) {}

void Erreur::poser_texte(const QString& texte) { utf8_ = json::utf8(texte); }

ErreurApi::ErreurApi(int statut_, QString message_, Json corps_, bool definitif_)
    : Erreur(std::move(message_)), statut(statut_), corps(std::move(corps_)), definitif(definitif_) {
    // Status 404 and "Introuvable" make what() give "404: Introuvable"; message() stays
    // "Introuvable".
    poser_texte(QString::number(statut) + QStringLiteral(": ") + message());
}

TropVolumineux::TropVolumineux(QString message_) : ErreurApi(0, std::move(message_)) {}
