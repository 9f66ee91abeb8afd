// The settings pane of the chosen block: one row per setting of its kind, each control bound to
// one key of the block and writing it at once (check boxes, lists, colours, the content with its
// field list, the grades-table columns, the image of the template), made anew at every build
// from the block's current values and never writing while it is being built.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"
#include "ui/kit/modale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace editeur_modele {

namespace {

// Codes are what the block stores and labels are what the list shows, so changing a label touches
// no saved template, while changing a code orphans the blocks that hold it.
const QList<mise_en_page::Code>& polices() {
    static const QList<mise_en_page::Code> p{{QStringLiteral("sans"), QStringLiteral("Sans empattement")},
                                             {QStringLiteral("serif"), QStringLiteral("Avec empattement")},
                                             {QStringLiteral("mono"), QStringLiteral("Chasse fixe")}};
    return p;
}

const QList<mise_en_page::Code>& alignements() {
    static const QList<mise_en_page::Code> a{{QStringLiteral("gauche"), QStringLiteral("À gauche")},
                                             {QStringLiteral("centre"), QStringLiteral("Centré")},
                                             {QStringLiteral("droite"), QStringLiteral("À droite")},
                                             {QStringLiteral("justifie"), QStringLiteral("Justifié")}};
    return a;
}

// A missing or non-text value comes back as an empty string, which the colour button shows as «
// Aucune ».
QString couleur_de(const Json& bloc, const std::string& cle) {
    const Json& v = valeurs::champ(bloc, cle);
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

// An unknown code gives -1 and each caller settles it its own way: _liste() falls back on the
// first entry, basculer() sends the column to the end.
int rang_de(const QList<mise_en_page::Code>& codes, const QString& code) {
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].code == code) return i;
    return -1;
}

// A horizontal row without margins.
QWidget* rangee_de(QWidget* parent, std::initializer_list<QWidget*> enfants) {
    auto* rangee = new QWidget(parent);
    auto* disposition = new QHBoxLayout(rangee);
    disposition->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : enfants) {
        // The controls are made as children of `reglages`; taking them over lets them be destroyed
        // together with their row. The order of this loop is also the order in which the tab chain
        // finds them later.
        w->setParent(rangee);
        disposition->addWidget(w);
    }
    return rangee;
}

}  // namespace

QCheckBox* EditeurModele::_case(const QString& cle, const QString& texte) {
    auto* c = new QCheckBox(texte, reglages);
    c->setObjectName(QStringLiteral("reglage_") + cle);
    // The comparison is with the JSON value true itself, so a missing key, a number or a text
    // leaves the box unticked.
    if (_choisi)
        c->setChecked(valeurs::champ(modele["blocs"][static_cast<size_t>(*_choisi)], cle.toStdString()) == Json(true));
    // Connected after the initial setChecked(), so showing the stored value is not taken for a
    // change by the person.
    connect(c, &QCheckBox::toggled, this, [this, cle](bool coche) { _regler(cle, coche); });
    return c;
}

// Each entry shows the label and carries the code as its data; the code is what goes into the
// block, as text.
QComboBox* EditeurModele::_liste(const QString& cle, const QList<mise_en_page::Code>& choix) {
    auto* l = new QComboBox(reglages);
    l->setObjectName(QStringLiteral("reglage_") + cle);
    for (const mise_en_page::Code& c : choix) l->addItem(c.libelle, c.code);
    if (_choisi) {
        const Json& v = valeurs::champ(modele["blocs"][static_cast<size_t>(*_choisi)], cle.toStdString());
        const QString code = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
        // A missing or unknown code shows the first entry without writing it: the block keeps its
        // stored value until the index changes. The signal is connected further down for the same
        // reason, since filling the list and setting the index both move it.
        l->setCurrentIndex(std::max(0, rang_de(choix, code)));
    }
    connect(l, &QComboBox::currentIndexChanged, this,
            [this, l, cle] { _regler(cle, l->currentData().toString().toStdString()); });
    return l;
}

// Gives back the colour button alone or, when `vide_permis`, a row holding that button and a
// second one that clears the colour. The button's caption and background are fixed at creation, so
// each change ends in a rebuild of the pane.
QWidget* EditeurModele::_couleur(const QString& cle, bool vide_permis) {
    const QString actuelle =
        _choisi ? couleur_de(modele["blocs"][static_cast<size_t>(*_choisi)], cle.toStdString()) : QString();
    auto* b = new QPushButton(actuelle.isEmpty() ? QStringLiteral("Aucune") : actuelle, reglages);
    b->setObjectName(QStringLiteral("reglage_") + cle);
    if (!actuelle.isEmpty()) b->setStyleSheet(QStringLiteral("background:") + actuelle + QStringLiteral(";"));
    // The rebuild destroys the very button being clicked: it runs once the click is over.
    const auto rebatir = [this] { QTimer::singleShot(0, this, [this] { _dessiner_les_reglages(); }); };
    connect(b, &QPushButton::clicked, this, [this, cle, rebatir] {
        const QString depart =
            _choisi ? couleur_de(modele["blocs"][static_cast<size_t>(*_choisi)], cle.toStdString()) : QString();
        const QColor choisie = modale::choisir_couleur(this, QStringLiteral("Couleur"),
                                                       QColor(depart.isEmpty() ? QStringLiteral("#1F2430") : depart));
        // An invalid colour means none was picked: the block and the pane stay as they are.
        if (!choisie.isValid()) return;
        // Colours are stored as upper-case #RRGGBB without transparency: a picked #1f2430 is
        // written "#1F2430".
        _regler(cle, choisie.name(QColor::HexRgb).toUpper().toStdString());
        rebatir();
    });
    if (!vide_permis) return b;
    auto* aucune = new QPushButton(QStringLiteral("Aucune"), reglages);
    aucune->setObjectName(QStringLiteral("reglage_") + cle + QStringLiteral("_aucune"));
    aucune->setProperty("role", QStringLiteral("discret"));
    connect(aucune, &QPushButton::clicked, this, [this, cle, rebatir] {
        // Clearing writes an empty text and keeps the key; couleur_de() reads it back as empty, so
        // the rebuilt button says « Aucune ».
        _regler(cle, std::string());
        rebatir();
    });
    QWidget* rangee = rangee_de(reglages, {b, aucune});
    // The colour button takes the spare width and « Aucune » keeps its natural size.
    qobject_cast<QHBoxLayout*>(rangee->layout())->setStretch(0, 1);
    return rangee;
}

// Rewrites the whole list of columns for one box. The column is first taken out wherever it
// stands, then put back if ticked, so it can't appear twice. With the reference order A, B, C and
// a stored list C, A, ticking B gives C, A, B, then A, B, C once sorted; unticking A from there
// leaves B, C.
void EditeurModele::basculer(bool coche, const QString& colonne) {
    if (_remplissage || !_choisi) return;
    const Json& actuelles = valeurs::champ(modele["blocs"][static_cast<size_t>(*_choisi)], "colonnes");
    // The keys are copied out because `actuelles` points into the template that _regler() is about
    // to overwrite. Entries that are not text are dropped on the way.
    std::vector<std::string> cles;
    if (actuelles.is_array())
        for (const Json& c : actuelles)
            if (c.is_string() && c.get<std::string>() != colonne.toStdString()) cles.push_back(c.get<std::string>());
    if (coche) {
        cles.push_back(colonne.toStdString());
        // A key absent from COLONNES_NOTES ranks after the last known one instead of at -1, which
        // would put it first.
        const auto position = [](const std::string& cle) {
            const int r = rang_de(mise_en_page::COLONNES_NOTES, QString::fromStdString(cle));
            return r < 0 ? mise_en_page::COLONNES_NOTES.size() : r;
        };
        // Unknown keys share one position, so the stable sort is what keeps them in the order they
        // had.
        std::stable_sort(cles.begin(), cles.end(),
                         [&](const std::string& a, const std::string& b) { return position(a) < position(b); });
    }
    Json liste_json = Json::array();
    for (const std::string& c : cles) liste_json.push_back(c);
    _regler(QStringLiteral("colonnes"), liste_json);
}

void EditeurModele::_dessiner_les_reglages() {
    // While this flag is up, _regler() and basculer() return at once, so neither destroying the
    // old controls nor filling the new ones can write to the block. Every way out of the method
    // has to lower it, the early return included, or the pane would stop saving.
    _remplissage = true;
    _vider_les_reglages();
    if (!_choisi) {
        auto* indice = new QLabel(QStringLiteral("Choisissez un bloc sur la page, ou ajoutez-en un."), reglages);
        indice->setTextFormat(Qt::PlainText);
        indice->setWordWrap(true);
        formulaire->addRow(indice);
        _remplissage = false;
        return;
    }
    // This reference into the template is held during the whole build, which is sound because
    // nothing writes to the blocks while _remplissage is up.
    const Json& bloc = modele["blocs"][static_cast<size_t>(*_choisi)];
    const QString genre = valeurs::texte_de(bloc, "type");
    const mise_en_page::Dimensions d = _page();

    // A kind missing from TYPES_BLOC is headed by its raw code. Since that code comes from the
    // template and the label is rich text, it is escaped below.
    QString titre = genre;
    for (const mise_en_page::Code& c : mise_en_page::TYPES_BLOC)
        if (c.code == genre) titre = c.libelle;
    auto* entete = new QLabel(QStringLiteral("<b>") + titre.toHtmlEscaped() + QStringLiteral("</b>"), reglages);
    entete->setTextFormat(Qt::RichText);
    formulaire->addRow(entete);

    // Adds a number row through _nombre(), which sets the value before connecting. A stored value
    // outside the limits is therefore shown clamped, while the block keeps its own until the box
    // is changed.
    const auto nombre = [&](const QString& libelle, const char* cle, double minimum, double maximum, double pas) {
        QDoubleSpinBox* boite = _nombre(QString::fromLatin1(cle), minimum, maximum, pas);
        boite->setObjectName(QStringLiteral("reglage_") + QString::fromLatin1(cle));
        formulaire->addRow(libelle, boite);
    };
    // The limits are the page's size at the time of the build, applied to each box separately: on
    // a page 210 mm wide, the left edge and the width each run from 0 to 210.
    nombre(QStringLiteral("Gauche (mm)"), "x", 0, d.largeur, 0.5);
    nombre(QStringLiteral("Haut (mm)"), "y", 0, d.hauteur, 0.5);
    nombre(QStringLiteral("Largeur (mm)"), "l", 0, d.largeur, 0.5);
    nombre(QStringLiteral("Hauteur (mm)"), "h", 0, d.hauteur, 0.5);

    if (genre == QLatin1String("texte") || genre == QLatin1String("qr")) {
        auto* zone = new QPlainTextEdit(reglages);
        zone->setObjectName(QStringLiteral("reglage_contenu"));
        // Tab leaves the text instead of inserting a tab character, which the keyboard order set
        // at the end of this method relies on.
        zone->setTabChangesFocus(true);
        zone->setMinimumHeight(genre == QLatin1String("texte") ? 110 : 60);
        // The text is set before textChanged is connected; from then on, each edit writes the
        // whole content to the block.
        zone->setPlainText(valeurs::texte_ou_vide(bloc, "contenu"));
        connect(zone, &QPlainTextEdit::textChanged, this,
                [this, zone] { _regler(QStringLiteral("contenu"), zone->toPlainText().toStdString()); });
        formulaire->addRow(QStringLiteral("Contenu"), zone);

        auto* champs = new QComboBox(reglages);
        champs->setObjectName(QStringLiteral("reglage_champs"));
        // The first entry is a prompt with empty data, which the handler below recognises as no
        // choice.
        champs->addItem(QStringLiteral("Insérer un champ…"), QString());
        for (const mise_en_page::Code& c : mise_en_page::champs_de(type_document))
            champs->addItem(c.libelle + QStringLiteral("  {") + c.code + QStringLiteral("}"), c.code);
        connect(champs, &QComboBox::currentIndexChanged, this, [champs, zone](int) {
            const QString cle = champs->currentData().toString();
            if (cle.isEmpty()) return;
            // Inserting at the cursor, or over the selection, fires textChanged on `zone`, and
            // that is what saves the new content.
            zone->textCursor().insertText(QStringLiteral("{") + cle + QStringLiteral("}"));
            // Going back to the prompt lets the same field be inserted twice in a row. It calls
            // this handler again, which stops at the empty key.
            champs->setCurrentIndex(0);
        });
        formulaire->addRow(champs);
    }

    if (genre == QLatin1String("texte")) {
        nombre(QStringLiteral("Taille (pt)"), "taille", mise_en_page::TAILLE_MIN, mise_en_page::TAILLE_MAX, 0.5);
        formulaire->addRow(QStringLiteral("Police"), _liste(QStringLiteral("police"), polices()));
        formulaire->addRow(QStringLiteral("Alignement"), _liste(QStringLiteral("align"), alignements()));
        formulaire->addRow(rangee_de(reglages, {_case(QStringLiteral("gras"), QStringLiteral("Gras")),
                                                _case(QStringLiteral("italique"), QStringLiteral("Italique")),
                                                _case(QStringLiteral("souligne"), QStringLiteral("Souligné"))}));
        nombre(QStringLiteral("Interligne"), "interligne", 0.8, 3.0, 0.1);
        formulaire->addRow(QStringLiteral("Couleur"), _couleur(QStringLiteral("couleur")));
    } else if (genre == QLatin1String("image")) {
        formulaire->addRow(QStringLiteral("Source"), _liste(QStringLiteral("source"), mise_en_page::SOURCES_IMAGE));
        // Decided from the source stored at build time: the image rows exist in a pane built when
        // the source was already "fichier".
        if (valeurs::texte_ou_vide(bloc, "source") == QLatin1String("fichier")) {
            // The prompt has an empty code, so a block without an image matches it at rank 0, and
            // so does one whose image is no longer listed. An image without a label is shown by
            // the first eight characters of its identifier.
            QList<mise_en_page::Code> choix{{QString(), QStringLiteral("Choisir une image du modèle…")}};
            for (const auto& [id, libelle] : images_du_modele)
                choix.push_back({id, libelle.isEmpty() ? id.left(8) : libelle});
            formulaire->addRow(QStringLiteral("Image"), _liste(QStringLiteral("fichier"), choix));
            auto* ajouter = new QPushButton(QStringLiteral("Ajouter une image (PNG, JPEG)…"), reglages);
            ajouter->setProperty("role", QStringLiteral("discret"));
            connect(ajouter, &QPushButton::clicked, this, [this] { ajouter_une_image(); });
            formulaire->addRow(ajouter);
        }
        formulaire->addRow(_case(QStringLiteral("ajuster"), QStringLiteral("Garder les proportions")));
    } else if (genre == QLatin1String("qr")) {
        formulaire->addRow(QStringLiteral("Couleur"), _couleur(QStringLiteral("couleur")));
    } else if (genre == QLatin1String("cadre") || genre == QLatin1String("ligne")) {
        nombre(QStringLiteral("Épaisseur (mm)"), "epaisseur", 0.1, mise_en_page::EPAISSEUR_MAX, 0.1);
        formulaire->addRow(QStringLiteral("Couleur"), _couleur(QStringLiteral("couleur")));
        if (genre == QLatin1String("cadre")) {
            // The fill is the one colour offered with a clearing button; the other calls leave
            // `vide_permis` at its default.
            formulaire->addRow(QStringLiteral("Fond"), _couleur(QStringLiteral("fond"), true));
            nombre(QStringLiteral("Coins arrondis (mm)"), "arrondi", 0, 20, 0.5);
        }
    } else if (genre == QLatin1String("tableau_notes")) {
        nombre(QStringLiteral("Taille (pt)"), "taille", 5, 14, 0.5);
        const Json& colonnes = valeurs::champ(bloc, "colonnes");
        // The heading goes on the first column's row and the others get an empty label, so the
        // boxes read as one group.
        bool premiere = true;
        for (const mise_en_page::Code& c : mise_en_page::COLONNES_NOTES) {
            auto* boite = new QCheckBox(c.libelle, reglages);
            boite->setObjectName(QStringLiteral("colonne_") + c.code);
            bool coche = false;
            if (colonnes.is_array())
                for (const Json& k : colonnes)
                    coche = coche || (k.is_string() && k.get<std::string>() == c.code.toStdString());
            boite->setChecked(coche);
            // The code is copied into the handler, which outlives the loop. The box goes through
            // basculer() and not _regler(), because it changes one entry of a list and not a whole
            // setting.
            connect(boite, &QCheckBox::toggled, this, [this, code = c.code](bool oui) { basculer(oui, code); });
            formulaire->addRow(premiere ? QStringLiteral("Colonnes") : QString(), boite);
            premiere = false;
        }
        formulaire->addRow(QStringLiteral("Couleur"), _couleur(QStringLiteral("couleur")));
        formulaire->addRow(QStringLiteral("Fond de l'en-tête"), _couleur(QStringLiteral("entete_fond")));
    }

    // The pane follows the page in the keyboard's order, row by row.
    QWidget* avant = vue;
    // Labelled rows hold their control in the field role, and rows added as a single widget hold
    // it in the spanning role; looking up both covers the two forms, and the role a row lacks
    // gives null.
    for (int r = 0; r < formulaire->rowCount(); ++r)
        for (const QFormLayout::ItemRole role : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
            QLayoutItem* item = formulaire->itemAt(r, role);
            QWidget* w = item ? item->widget() : nullptr;
            if (!w) continue;
            QList<QWidget*> arrets{w};
            // A widget that takes no Tab focus may be a container from rangee_de(): its direct
            // children become the stops. The style row thus yields bold, italic, underlined in
            // that order, while a plain label yields nothing.
            if (!(w->focusPolicy() & Qt::TabFocus)) arrets = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* a : arrets)
                if (a->focusPolicy() & Qt::TabFocus) {
                    // Each call links one pair, so `avant` has to advance to the control just
                    // placed; the chain starts from the page view.
                    QWidget::setTabOrder(avant, a);
                    avant = a;
                }
        }
    _remplissage = false;
}

}  // namespace editeur_modele
