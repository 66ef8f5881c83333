SELECT I.*,
C.CustomerNo, C.CustomerName, C.AddressLine1, C.AddressLine2, C.City, C.StateProv, C.ZipCode, C.Country, C.CurrencyID, C.CustomerMessage,
C.ShipToName, C.ShipToAddressLine1, C.ShipToAddressLine2, C.ShipToCity, C.ShipToStateProv, C.ShipToZipCode, C.ShipToCountry, C.TaxNo
FROM ARInv I
INNER JOIN Customer C ON I.CustomerID = C.CustomerID
WHERE I.Printed = false
ORDER BY I.InvoiceNo
