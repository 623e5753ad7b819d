// The natives of the package "sXml.pkg-1.0": documents in sxml_documents.cpp, elements in
// sxml_elements.cpp; sxml_plugin.cpp registers them.
#pragma once

struct Mmachine;

int CreateXml(Mmachine* m);
int OpenXml(Mmachine* m);
int OpenXmlS(Mmachine* m);
int SaveXml(Mmachine* m);
int DestroyXml(Mmachine* m);
int GetXmlRootNodes(Mmachine* m);
int GetXmlNodeChilds(Mmachine* m);
int GetXmlNodeValue(Mmachine* m);
int SetXmlNodeValue(Mmachine* m);
int GetXmlNodeContent(Mmachine* m);
int SetXmlNodeContent(Mmachine* m);
int GetXmlNodeAttributes(Mmachine* m);
int SetXmlNodeAttributes(Mmachine* m);
int RemoveXmlNode(Mmachine* m);
int AddXmlRootNode(Mmachine* m);
int AddXmlNode(Mmachine* m);
int GetXmlContent(Mmachine* m);
