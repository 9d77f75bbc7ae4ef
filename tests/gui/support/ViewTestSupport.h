#pragma once

// Helpers of the GUI tests: a configuration directory with small
// attrib.cfg and layout.cfg, entries built from names, a host that records
// the UFN box, and a paint device that records the texts drawn on it.

#include "doc/CDocHost.h"
#include "doc/CQuorDoc.h"
#include "model/CEntry.h"

#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace viewtest {

inline const char* const kAttribCfg =
    "objectClass ObjectClass Object class\n"
    "commonName,cn CaseIgnoreString Name\n"
    "surname,sn CaseIgnoreString Surname\n"
    "title CaseIgnoreString Title\n"
    "telephoneNumber TelephoneNumber Telephone\n"
    "mail IA5String E-mail\n"
    "postalAddress PostalAddress Postal address\n"
    "description CaseIgnoreString Description\n";

// cn, two blanks, mail: the blanks give one empty line.
inline const char* const kLayoutCfg =
    "commonName,cn\n"
    "blank\n"
    "blank\n"
    "mail\n"
    "telephoneNumber\n"
    "postalAddress\n"
    "title\n"
    "blank\n"
    "objectClass\n";

// A configuration directory that QUOR_CONFIG_DIR names while it lives.
class CConfigFixture {
public:
    explicit CConfigFixture(const char* attrib = kAttribCfg, const char* layout = kLayoutCfg)
    {
        Write("attrib.cfg", attrib);
        Write("layout.cfg", layout);
        qputenv("QUOR_CONFIG_DIR", m_dir.path().toUtf8());
    }
    ~CConfigFixture() { qunsetenv("QUOR_CONFIG_DIR"); }

    void Write(const char* name, const char* text)
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

private:
    QTemporaryDir m_dir;
};

// An entry named by dn (leaf first, "cn=A,o=B,c=SE") with attributes.
inline std::unique_ptr<CEntry> MakeEntry(const std::string& dn,
                                         const std::vector<std::pair<std::string, std::vector<std::string>>>& attributes = {})
{
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse(dn);
    for (const auto& [type, values] : attributes) {
        CAttribValues& attribute = entry->m_attributes.emplace_back();
        attribute.m_strType = type;
        attribute.m_values = values;
    }
    return entry;
}

class CRecordingHost : public CDocHost {
public:
    void SetUFNText(const std::string& text) override { m_ufn = text; ++m_ufnSets; }
    void Beep() override { ++m_beeps; }
    Answer MessageBox(const std::string&, Buttons) override { return answerOk; }
    void ShowInitialUFN() override {}
    bool ChooseEntryType(const std::string&, const std::vector<std::string>& types, std::string& chosen) override
    {
        if (types.empty())
            return false;
        chosen = types.front();
        return true;
    }
    bool AskNamingValue(const std::string&, const std::string&, std::string& value) override
    {
        value = m_namingValue;
        return !value.empty();
    }

    std::string m_namingValue = "New Entry";
    std::string m_ufn;
    int m_ufnSets = 0;
    int m_beeps = 0;
};

// A text drawn: where its base line starts (device coordinates) and what.
struct CDrawnText {
    QPointF m_pos;
    QString m_text;
};

class CTextRecorderEngine : public QPaintEngine {
public:
    CTextRecorderEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& newState) override
    {
        if (newState.state() & QPaintEngine::DirtyTransform)
            m_transform = newState.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        m_texts.push_back({m_transform.map(p), item.text()});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    QTransform m_transform;
    std::vector<CDrawnText> m_texts;
};

// A screen-like device of the given size that keeps the texts drawn on it.
class CTextRecorder : public QPaintDevice {
public:
    explicit CTextRecorder(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<CDrawnText>& Texts() const { return m_engine.m_texts; }
    QStringList TextList() const
    {
        QStringList list;
        for (const CDrawnText& text : m_engine.m_texts)
            list << text.m_text;
        return list;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable CTextRecorderEngine m_engine;
};

// The texts a widget's viewport draws when it paints completely.
inline QStringList DrawnTexts(QWidget* viewport, std::vector<CDrawnText>* positions = nullptr)
{
    CTextRecorder recorder(viewport->size());
    viewport->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    if (positions)
        *positions = recorder.Texts();
    return recorder.TextList();
}

// The number of pages of a PDF file the toolkit wrote.
inline int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

// Counts the paint events a widget receives and what they repaint.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_paints;
            m_region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int m_paints = 0;
    QRegion m_region;
};

} // namespace viewtest
