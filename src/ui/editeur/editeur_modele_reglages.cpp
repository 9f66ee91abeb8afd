// What reshapes the whole template in the editor (the document type, the page format, the return
// to the delivered template) and the frame of the settings pane: its number boxes bound to a key
// of the chosen block, and the writing of one setting.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"
#include "ui/kit/selecteur.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <cmath>

namespace editeur_modele {

void EditeurModele::repartir_du_modele_livre() {
    modele = mise_en_page::normaliser(mise_en_page::defaut(type_document));
    {
        const QSignalBlocker bloque(choix_format);
        const QString format = valeurs::texte_de(valeurs::champ(modele, "page"), "format");
        choix_format->setCurrentIndex(choix_format->findData(format));
    }
    _reconstruire();
}

void EditeurModele::_sur_type() {
    const QString ancien = mise_en_page::LIBELLES_TYPES.value(type_document);
    const QString code = choix_type->currentData().toString();
    if (!code.isEmpty()) type_document = code;
    const QString nom_actuel = valeurs::sans_blancs(nom->text());
    if (nom_actuel.isEmpty() || nom_actuel == ancien) nom->setText(mise_en_page::LIBELLES_TYPES.value(type_document));
    // A type the delivered templates do not know keeps the template as it is.
    if (!mise_en_page::LIBELLES_TYPES.contains(type_document)) return;
    repartir_du_modele_livre();
}

void EditeurModele::_sur_format() {
    if (!modele.contains("page") || !modele["page"].is_object()) modele["page"] = Json::object();
    modele["page"]["format"] = choix_format->currentData().toString().toStdString();
    _reconstruire(_choisi);
    ajuster_la_vue();
}

void EditeurModele::_vider_les_reglages() {
    while (formulaire->rowCount() > 0) formulaire->removeRow(0);
}

QDoubleSpinBox* EditeurModele::_nombre(const QString& cle, double minimum, double maximum, double pas, int decimales) {
    auto* boite = new QDoubleSpinBox(reglages);
    // French decimals whatever the process's default locale: « 12,5 ».
    QLocale francais(QLocale::French, QLocale::France);
    francais.setNumberOptions(QLocale::OmitGroupSeparator);
    boite->setLocale(francais);
    boite->setRange(minimum, maximum);
    boite->setSingleStep(pas);
    boite->setDecimals(decimales);
    if (_choisi) {
        const Json& b = modele["blocs"][static_cast<size_t>(*_choisi)];
        boite->setValue(mise_en_page::_nombre(valeurs::champ(b, cle.toStdString()), 0.0));
    }
    connect(boite, &QDoubleSpinBox::valueChanged, this,
            [this, cle, decimales](double valeur) { _regler(cle, valeurs::arrondi_pair(valeur, decimales)); });
    return boite;
}

void EditeurModele::_regler(const QString& cle, const Json& valeur) {
    if (_remplissage || !_choisi) return;
    modele["blocs"][static_cast<size_t>(*_choisi)][cle.toStdString()] = valeur;
    _apres_changement(_choisi);
}

}  // namespace editeur_modele
